"""scene8.fbx: three skinned robot puppets whose moves follow the demo's sounds.

The animation's time 0 is the demo's T = 70 s; every time below is seconds after that.
Each robot is one mesh of rigid parts, every part bound to one bone of its armature."""
import math
import os

import bpy
from mathutils import Matrix, Quaternion, Vector

import common as c

FLOOR = -0.2                          # file height of the soles (the set-up lifts it to 0)
EMITTER = (-0.836, 0.369, -2.916)     # where the particle emitter sits, file coordinates
# A robot of size 1 is 3.4 file units tall; the set-up halves the file, so A and B stand about
# 5.8 units tall in the room (its door is 8.2), tall enough for the camera to follow their moves.
SIZE = 3.4
CONJURER_SIZE = 2.6
CONJURER_REACH = 0.85                 # how far behind the orb C kneels, in its own size
ORB_RADIUS = 0.45
END = 57.0

# Sound cues, seconds after the stack's start.
BG_ROBOT, DROP, BRAKE, ZITTERN = 0.0, 4.75, 5.05, 5.75
NECK = (8.0, 11.0)
THROW = 15.0
MENUET, MENUET_END = 19.0, 54.0
MOVE = (25.0, 27.0)
EXPLOSION = 53.0
BAR = 3 * 0.36                        # one bar of the minuet

# Bones: name -> (head, tail, parent), file coordinates of a robot of height ~3.4 at the origin.
BONES = {
    "hips": ((0, 1.5, 0), (0, 1.8, 0), None),
    "spine": ((0, 1.8, 0), (0, 2.6, 0), "hips"),
    "neck": ((0, 2.6, 0), (0, 2.8, 0), "spine"),
    "head": ((0, 2.8, 0), (0, 3.3, 0), "neck"),
    "upper_arm.L": ((0.5, 2.5, 0), (0.5, 1.85, 0), "spine"),
    "forearm.L": ((0.5, 1.85, 0), (0.5, 1.2, 0), "upper_arm.L"),
    "upper_arm.R": ((-0.5, 2.5, 0), (-0.5, 1.85, 0), "spine"),
    "forearm.R": ((-0.5, 1.85, 0), (-0.5, 1.2, 0), "upper_arm.R"),
    "thigh.L": ((0.2, 1.5, 0), (0.2, 0.7, 0), "hips"),
    "shin.L": ((0.2, 0.7, 0), (0.2, -0.05, 0), "thigh.L"),
    "thigh.R": ((-0.2, 1.5, 0), (-0.2, 0.7, 0), "hips"),
    "shin.R": ((-0.2, 0.7, 0), (-0.2, -0.05, 0), "thigh.R"),
}


class Robot:
    def __init__(self, name, x, z, size, body, trim, eyes, facing=0.0):
        self.name, self.x, self.z, self.size = name, x, z, size
        self.colors = {"body": body, "trim": trim, "eyes": eyes, "dark": (0.12, 0.12, 0.14)}
        self.facing = facing
        self.armature = None
        self.mesh = None

    # ---- geometry
    def p(self, x, y, z):
        """Robot-local file coordinates (height ~3.4, soles at 0) to Blender world space."""
        s = self.size
        return c.bl(self.x + x * s, FLOOR + (y + 0.2) * s, self.z + z * s)

    def build(self):
        arm_data = bpy.data.armatures.new(self.name + "_rig")
        self.armature = bpy.data.objects.new(self.name + "_rig", arm_data)
        bpy.context.scene.collection.objects.link(self.armature)
        bpy.context.view_layer.objects.active = self.armature
        bpy.ops.object.mode_set(mode="EDIT")
        for bone, (head, tail, parent) in BONES.items():
            eb = arm_data.edit_bones.new(self.bone(bone))
            eb.head, eb.tail = self.p(*head), self.p(*tail)
            eb.roll = 0
            if parent:
                eb.parent = arm_data.edit_bones[self.bone(parent)]
                eb.use_connect = False
        self.extra_bones(arm_data)
        bpy.ops.object.mode_set(mode="OBJECT")
        parts = self.parts()
        self.mesh = c.join(self.name, [obj for obj, _ in parts] if len(parts) > 1 else [parts[0][0]])
        self.mesh.parent = self.armature
        mod = self.mesh.modifiers.new("rig", "ARMATURE")
        mod.object = self.armature
        return self

    def bone(self, name):
        """Bone names carry the robot's name: every node name in the file is unique."""
        return f"{self.name}_{name}"

    def extra_bones(self, arm_data):
        pass

    def part(self, kind, bone, color, *args, **kw):
        s = self.size
        if kind == "box":
            lo, hi = args
            obj = c.box(bone, self.pf(lo), self.pf(hi), bevel=0.03 * s)
        elif kind == "cyl":
            base, radius, height = args
            obj = c.cylinder(bone, self.pf(base), radius * s, height * s, segments=16)
        else:
            centre, radius = args
            obj = c.sphere(bone, self.pf(centre), radius * s, 16, 8)
        rot = kw.get("rot")
        if rot:
            obj.rotation_euler = rot
        group = obj.vertex_groups.new(name=self.bone(bone))
        group.add(range(len(obj.data.vertices)), 1.0, "REPLACE")
        attr = obj.data.color_attributes.new("part", "FLOAT_COLOR", "POINT")
        rgb = self.colors[color]
        for item in attr.data:
            item.color = (rgb[0], rgb[1], rgb[2], 1.0)
        return obj, bone

    def pf(self, v):
        """Robot-local point to file coordinates."""
        s = self.size
        return (self.x + v[0] * s, FLOOR + (v[1] + 0.2) * s, self.z + v[2] * s)

    def parts(self):
        P = self.part
        parts = [
            P("box", "hips", "trim", (-0.38, 1.35, -0.25), (0.38, 1.75, 0.25)),
            P("box", "spine", "body", (-0.45, 1.85, -0.3), (0.45, 2.6, 0.3)),
            P("box", "spine", "trim", (-0.2, 2.05, 0.28), (0.2, 2.4, 0.34)),
            P("sphere", "spine", "trim", (0.5, 2.5, 0), 0.16),
            P("sphere", "spine", "trim", (-0.5, 2.5, 0), 0.16),
            P("cyl", "neck", "dark", (0, 2.58, 0), 0.09, 0.25),
            P("box", "head", "body", (-0.3, 2.8, -0.27), (0.3, 3.3, 0.27)),
            P("box", "head", "dark", (-0.24, 2.98, 0.26), (0.24, 3.16, 0.3)),
            P("sphere", "head", "eyes", (0.12, 3.07, 0.3), 0.055),
            P("sphere", "head", "eyes", (-0.12, 3.07, 0.3), 0.055),
            P("cyl", "head", "trim", (0.0, 3.3, 0), 0.025, 0.3),
            P("sphere", "head", "eyes", (0.0, 3.62, 0), 0.06),
        ]
        for side, sx in (("L", 1), ("R", -1)):
            parts += [
                P("cyl", f"upper_arm.{side}", "dark", (0.5 * sx, 1.85, 0), 0.1, 0.62),
                P("cyl", f"forearm.{side}", "body", (0.5 * sx, 1.25, 0), 0.11, 0.6),
                P("sphere", f"forearm.{side}", "trim", (0.5 * sx, 1.15, 0), 0.13),
                P("cyl", f"thigh.{side}", "dark", (0.2 * sx, 0.7, 0), 0.12, 0.75),
                P("sphere", f"thigh.{side}", "trim", (0.2 * sx, 0.7, 0), 0.13),
                P("cyl", f"shin.{side}", "body", (0.2 * sx, 0.02, 0), 0.13, 0.66),
                P("box", f"shin.{side}", "trim", (0.2 * sx - 0.15, -0.2, -0.18), (0.2 * sx + 0.15, 0.0, 0.3)),
            ]
        return parts

    # ---- posing
    def key(self, t, rotations=None, move=(0, 0, 0), turn=0.0, lean=0.0):
        """Keys a whole pose at time t: rotations {bone: (axis, degrees)...} about file axes
        ('x' sideways, 'y' up, 'z' forward), the hips moved by `move` (file units of this
        robot) and turned about the vertical by `turn` degrees; other bones return to rest."""
        frame = c.seconds(t)
        rotations = dict(rotations or {})
        hips_rot = [("y", self.facing + turn)]
        if lean:
            hips_rot.append(("x", lean))
        for bone in BONES:
            pb = self.armature.pose.bones[self.bone(bone)]
            pb.rotation_mode = "QUATERNION"
            rest = pb.bone.matrix_local.to_3x3()
            world = Matrix.Identity(3)
            turns = rotations.get(bone, [])
            if isinstance(turns, tuple):
                turns = [turns]
            if bone == "hips":
                turns = hips_rot + list(turns)
            for axis, degrees in turns:
                world = world @ Matrix.Rotation(math.radians(degrees), 3, _axis(axis))
            pb.rotation_quaternion = (rest.inverted() @ world @ rest).to_quaternion()
            pb.keyframe_insert("rotation_quaternion", frame=frame)
            if bone == "hips":
                offset = c.bl(*move) * self.size
                pb.location = rest.inverted() @ offset
                pb.keyframe_insert("location", frame=frame)


def _axis(name):
    return {"x": Vector((1, 0, 0)), "y": Vector((0, 0, 1)), "z": Vector((0, -1, 0))}[name]


class Conjurer(Robot):
    """The small puppet that kneels by the glowing orb from which the particles stream."""

    def extra_bones(self, arm_data):
        eb = arm_data.edit_bones.new(self.bone("orb"))
        eb.head = c.bl(EMITTER[0], EMITTER[1] - 0.2, EMITTER[2])
        eb.tail = c.bl(EMITTER[0], EMITTER[1] + 0.2, EMITTER[2])

    def parts(self):
        parts = super().parts()
        ex, ey, ez = EMITTER
        for kind, args, color in (
                ("sphere", ((ex, ey, ez), ORB_RADIUS), "eyes"),
                ("cyl", ((ex, FLOOR, ez), 0.08, ey - 0.7 * ORB_RADIUS - FLOOR), "dark"),
                ("cyl", ((ex, FLOOR, ez), 0.6, 0.08), "trim"),
                ("cyl", ((ex, ey - 0.95 * ORB_RADIUS, ez), 0.28, 0.12), "trim")):
            obj = c.sphere("orb", args[0], args[1], 24, 12) if kind == "sphere" else \
                c.cylinder("orb", args[0], args[1], args[2], segments=20)
            group = obj.vertex_groups.new(name=self.bone("orb"))
            group.add(range(len(obj.data.vertices)), 1.0, "REPLACE")
            attr = obj.data.color_attributes.new("part", "FLOAT_COLOR", "POINT")
            for item in attr.data:
                item.color = tuple(self.colors[color]) + (1.0,)
            parts.append((obj, "orb"))
        return parts


# ------------------------------------------------------------------ choreography

SLUMP = {"spine": ("x", 28), "head": ("x", 35), "upper_arm.L": ("x", 15), "upper_arm.R": ("x", 15)}
STAND = {}


def tremble(robot, start, end, amount):
    t, sign = start, 1
    while t < end:
        robot.key(t, {"spine": ("z", amount * sign), "head": ("y", 2 * amount * sign),
                      "upper_arm.L": ("z", 3 * amount * sign), "upper_arm.R": ("z", -3 * amount * sign)},
                  move=(0.02 * sign, 0, 0))
        t += 0.08
        sign = -sign


def head_turns(robot, extra=None):
    extra = extra or {}
    robot.key(NECK[0] - 0.05, extra)
    robot.key(NECK[0] + 0.15, {**extra, "neck": ("y", 45)})
    robot.key(NECK[1] - 0.05, {**extra, "neck": ("y", 45)})
    robot.key(NECK[1] + 0.15, {**extra, "neck": ("y", -45)})
    robot.key(13.0, {**extra, "neck": ("y", -40)})
    robot.key(13.6, extra)


def minuet_dancer(robot, phase, start_move, step_at):
    """Courtly minuet: a side step per bar, arms lifted in turn, slow turns."""
    t, bar = MENUET, 0
    move = start_move
    while t < EXPLOSION - 0.5:
        if step_at and t >= step_at[0]:
            move = step_at[1]
            step_at = None
        side = 1 if (bar + phase) % 2 == 0 else -1
        sway = (0.35 * side + move[0], move[1], move[2])
        arm_up = f"upper_arm.{'L' if side > 0 else 'R'}"
        lift = 120 * side
        robot.key(t, {arm_up: ("z", lift), "forearm." + arm_up[-1]: ("z", 25 * side),
                      "thigh.L": ("x", -18 if side > 0 else 5), "thigh.R": ("x", 5 if side > 0 else -18),
                      "spine": ("z", -6 * side), "head": ("z", 8 * side)},
                  move=sway, turn=25 * math.sin(bar * math.pi / 4))
        robot.key(t + BAR * 0.5, {arm_up: ("z", lift * 0.8), "spine": ("z", -3 * side),
                                  "thigh.L": ("x", -6), "thigh.R": ("x", -6)},
                  move=(sway[0] * 0.5, sway[1] + 0.08, sway[2]), turn=25 * math.sin((bar + 0.5) * math.pi / 4))
        t += BAR
        bar += 1


def explode(robot, move_back, spin):
    robot.key(EXPLOSION, {"upper_arm.L": ("z", 20), "upper_arm.R": ("z", -20)})
    robot.key(EXPLOSION + 0.25, {"upper_arm.L": ("z", 150), "upper_arm.R": ("z", -150),
                                 "head": ("x", -40), "thigh.L": ("x", -40), "thigh.R": ("x", -30)},
              move=(move_back[0] * 0.6, 0.6, move_back[2] * 0.6), lean=-45, turn=spin * 0.5)
    robot.key(EXPLOSION + 0.7, {"upper_arm.L": ("z", 100), "upper_arm.R": ("z", -90), "head": ("x", -20),
                                "thigh.L": ("x", -60), "thigh.R": ("x", -20), "shin.L": ("x", 40)},
              move=(move_back[0], -1.15, move_back[2]), lean=-88, turn=spin)
    robot.key(END, {"upper_arm.L": ("z", 100), "upper_arm.R": ("z", -90), "head": ("x", -20),
                    "thigh.L": ("x", -60), "thigh.R": ("x", -20), "shin.L": ("x", 40)},
              move=(move_back[0], -1.15, move_back[2]), lean=-88, turn=spin)


def choreograph_thrower(a):
    """Robot A: wakes, drops into a crouch, trembles, looks around, throws, dances."""
    a.key(0.0, SLUMP)
    a.key(BG_ROBOT + 0.8, SLUMP)
    a.key(BG_ROBOT + 2.2, STAND)
    a.key(3.4, {"head": ("y", 25)})
    a.key(DROP, {"head": ("x", 20)})
    a.key(DROP + 0.22, {"thigh.L": ("x", -70), "thigh.R": ("x", -70), "shin.L": ("x", 95), "shin.R": ("x", 95),
                        "spine": ("x", 30), "upper_arm.L": ("x", -30), "upper_arm.R": ("x", -30)},
          move=(0, -0.55, -0.2))
    a.key(5.5, {"thigh.L": ("x", -60), "thigh.R": ("x", -60), "shin.L": ("x", 80), "shin.R": ("x", 80),
                "spine": ("x", 20)}, move=(0, -0.45, -0.15))
    a.key(ZITTERN - 0.05, STAND)
    tremble(a, ZITTERN, ZITTERN + 1.6, 4)
    a.key(ZITTERN + 1.7, STAND)
    head_turns(a)
    a.key(THROW - 0.9, STAND)
    a.key(THROW - 0.1, {"upper_arm.R": [("x", -150)], "forearm.R": ("x", -40), "spine": ("x", -15),
                        "thigh.R": ("x", 10)}, turn=-25)
    a.key(THROW + 0.22, {"upper_arm.R": [("x", 95)], "forearm.R": ("x", 10), "spine": ("x", 25),
                         "thigh.L": ("x", -25)}, move=(0, 0, 0.3), turn=20)
    a.key(THROW + 1.0, {"upper_arm.R": ("x", 40), "spine": ("x", 10)}, move=(0, 0, 0.3))
    a.key(MENUET - 0.4, STAND)
    minuet_dancer(a, 0, (0, 0, 0), (MOVE[1], (0.2, 0, 1.2)))
    explode(a, (-1.2, 0, -0.8), 40)


def choreograph_slider(b):
    """Robot B: wakes, glides in and brakes hard, trembles, looks, dances."""
    start = (0.4, 0, -1.0)
    b.key(0.0, SLUMP, move=start)
    b.key(BG_ROBOT + 1.2, SLUMP, move=start)
    b.key(BG_ROBOT + 2.6, STAND, move=start)
    b.key(3.6, {"spine": ("x", -8)}, move=start)
    b.key(BRAKE, {"spine": ("x", -12), "upper_arm.L": ("z", 40), "upper_arm.R": ("z", -40)}, move=(0, 0, 0))
    b.key(BRAKE + 0.2, {"spine": ("x", 35), "head": ("x", 15), "upper_arm.L": ("x", -60),
                        "upper_arm.R": ("x", -60)}, move=(-0.15, 0, 0))
    b.key(BRAKE + 0.6, STAND)
    tremble(b, ZITTERN, ZITTERN + 1.6, -4)
    b.key(ZITTERN + 1.7, STAND)
    head_turns(b)
    b.key(THROW + 0.25, STAND)
    b.key(THROW + 0.6, {"head": ("x", -30), "spine": ("x", -10)})
    b.key(MENUET - 0.4, STAND)
    minuet_dancer(b, 1, (0, 0, 0), (MOVE[0], (-0.2, 0, 1.2)))
    explode(b, (1.2, 0, -0.8), -40)


KNEEL = {"thigh.L": ("x", -8), "thigh.R": ("x", -8), "shin.L": ("x", 98), "shin.R": ("x", 98),
         "spine": ("x", 52), "head": ("x", -35),
         "upper_arm.L": [("x", -55), ("z", -12)], "upper_arm.R": [("x", -55), ("z", 12)],
         "forearm.L": ("x", -20), "forearm.R": ("x", -20)}


def choreograph_conjurer(cj):
    """Robot C: wakes last, kneels by the orb and keeps its hands over it while the
    particles fly, then is thrown aside by the explosion."""
    kneel_move = (0, -0.72, 0.0)
    cj.key(0.0, SLUMP)
    cj.key(BG_ROBOT + 1.6, SLUMP)
    cj.key(BG_ROBOT + 3.0, STAND)
    cj.key(DROP + 0.1, {"head": ("x", 25)})
    cj.key(ZITTERN - 0.05, STAND)
    tremble(cj, ZITTERN, ZITTERN + 1.6, 5)
    cj.key(ZITTERN + 1.7, STAND)
    head_turns(cj)
    cj.key(16.5, STAND)
    cj.key(18.4, KNEEL, move=kneel_move)
    t = MENUET
    while t < EXPLOSION - 0.3:
        wave = math.sin((t - MENUET) * math.pi / BAR)
        pose = dict(KNEEL)
        pose["upper_arm.L"] = [("x", -55 + 8 * wave), ("z", -12)]
        pose["upper_arm.R"] = [("x", -55 - 8 * wave), ("z", 12)]
        pose["head"] = [("x", -25), ("y", 10 * wave)]
        cj.key(t, pose, move=kneel_move)
        t += BAR / 2
    cj.key(EXPLOSION, KNEEL, move=kneel_move)
    cj.key(EXPLOSION + 0.5, {"upper_arm.L": ("z", 90), "upper_arm.R": ("z", -60), "spine": ("z", 30)},
           move=(-1.0, -0.6, -0.6), lean=-40, turn=60)
    cj.key(EXPLOSION + 1.0, {"upper_arm.L": ("z", 90), "upper_arm.R": ("z", -30), "spine": ("z", 10)},
           move=(-1.6, -1.2, -1.0), lean=-85, turn=90)
    cj.key(END, {"upper_arm.L": ("z", 90), "upper_arm.R": ("z", -30), "spine": ("z", 10)},
           move=(-1.6, -1.2, -1.0), lean=-85, turn=90)


def robots():
    a = Robot("robotA", -6.4, 1.0, SIZE, (0.92, 0.45, 0.12), (0.9, 0.9, 0.86), (0.3, 0.9, 1.0)).build()
    b = Robot("robotB", 5.8, 1.0, SIZE, (0.15, 0.55, 0.6), (0.75, 0.76, 0.8), (1.0, 0.8, 0.2)).build()
    cj = Conjurer("robotC", EMITTER[0], EMITTER[2] - CONJURER_REACH * CONJURER_SIZE, CONJURER_SIZE,
                  (0.7, 0.12, 0.15), (0.95, 0.75, 0.3), (0.4, 1.0, 0.9)).build()
    return a, b, cj


def build_scene8(directory):
    scene = c.reset()
    scene.frame_end = c.seconds(END)
    a, b, cj = robots()
    choreograph_thrower(a)
    choreograph_slider(b)
    choreograph_conjurer(cj)
    sizes = {}
    meshes = [r.mesh for r in (a, b, cj)]
    for mesh in meshes:
        mesh.data.uv_layers.new(name="UVMap")
        c.unwrap(mesh, margin=0.02)
        c.material(mesh, c.Surface("parts", [(1, 1, 1)]), roughness=0.4)
        sizes[mesh.name] = 512
    c.bake_surfaces(meshes, sizes, "scene8", directory, lighting=False)
    for mesh in meshes:
        mesh.data.color_attributes.remove(mesh.data.color_attributes["part"])
    c.export(os.path.join(directory, "scene8.fbx"), meshes + [r.armature for r in (a, b, cj)], animated=True)
