"""The two rooms (sleep_room.fbx, living_room2.fbx) and the see-through copy of the
living room (transparent_living_room.fbx).

Every room mesh has its own non-overlapping UVs; its colour is baked from procedural
shaders into a diffuse texture and the light it receives is baked with Cycles into a
light map on the same UVs (the emissive channel). Each room has an animated "camera1"."""
import math
import os

import bpy
from mathutils import Vector

import common as c
import props

S = c.Surface
PLASTER_BLUE = S("plaster", [(0.62, 0.69, 0.76)])
PLASTER_WARM = S("plaster", [(0.86, 0.80, 0.68)])
PLASTER_WHITE = S("plaster", [(0.9, 0.9, 0.88)])
# The living room's back wall is painted dark: the smoke and the particles in front of it are
# blended additively and need a dark ground to show.
PLASTER_SLATE = S("plaster", [(0.06, 0.065, 0.09)])
OAK = S("planks", [(0.62, 0.42, 0.22), (0.50, 0.32, 0.16)], scale=0.5)
BIRCH = S("planks", [(0.78, 0.62, 0.42), (0.68, 0.52, 0.34)], scale=0.5)
WALNUT = S("wood", [(0.36, 0.20, 0.10), (0.24, 0.13, 0.06)], scale=0.5)
PINE = S("wood", [(0.72, 0.52, 0.30), (0.58, 0.40, 0.20)], scale=0.5)
WHITE_PAINT = S("plain", [(0.92, 0.92, 0.9)])
BLACK = S("plain", [(0.05, 0.05, 0.06)])
METAL = S("metal", [(0.55, 0.56, 0.58)])
LINEN = S("fabric", [(0.9, 0.88, 0.82)])
DUVET = S("stripes", [(0.25, 0.35, 0.6), (0.85, 0.85, 0.9), (0.25, 0.35, 0.6)])
CURTAIN = S("fabric", [(0.65, 0.22, 0.2)])
SOFA = S("fabric", [(0.2, 0.38, 0.36)])
RUG_RED = S("rug", [(0.55, 0.12, 0.1), (0.85, 0.65, 0.35), (0.2, 0.15, 0.35), (0.55, 0.12, 0.1)])
RUG_BLUE = S("rug", [(0.12, 0.2, 0.4), (0.8, 0.75, 0.6), (0.5, 0.15, 0.15), (0.12, 0.2, 0.4)])
BOOKS = S("books", [(0.6, 0.1, 0.1), (0.1, 0.3, 0.5), (0.8, 0.7, 0.3), (0.2, 0.45, 0.2), (0.5, 0.3, 0.6)])
ART = S("cells", [(0.9, 0.5, 0.1), (0.1, 0.4, 0.7), (0.9, 0.85, 0.6), (0.6, 0.1, 0.3)])
MARBLE = S("plaster", [(0.88, 0.88, 0.9)])
SKY = S("plain", [(0.75, 0.85, 1.0)])
SHADE = S("fabric", [(1.0, 0.9, 0.7)])
LEAVES = S("cells", [(0.1, 0.35, 0.1), (0.25, 0.55, 0.15), (0.15, 0.45, 0.2)])
TERRACOTTA = S("plain", [(0.7, 0.35, 0.2)])
CEILING_LIGHT = S("plain", [(1.0, 0.96, 0.88)])
SKY_GLOW, WARM_GLOW = (0.8, 0.88, 1.0), (1.0, 0.85, 0.6)


class Room:
    def __init__(self, prefix):
        self.prefix = prefix
        self.items = []

    def add(self, name, parts, surface, size=256, glow=None):
        parts = parts if isinstance(parts, list) else [parts]
        obj = c.join(name, parts) if len(parts) > 1 else parts[0]
        obj.name = obj.data.name = name
        obj.data.uv_layers.new(name="UVMap")
        c.unwrap(obj)
        c.material(obj, surface, glow=glow)
        self.items.append((obj, size))
        return obj

    def shell(self, x0, x1, z0, z1, height, wall, floor, t=0.4, back_wall=None):
        self.add("floor", c.box("floor", (x0 - t, -t, z0 - t), (x1 + t, 0, z1 + t)), floor, 1024)
        self.add("ceiling", c.box("ceiling", (x0 - t, height, z0 - t), (x1 + t, height + t, z1 + t)),
                 PLASTER_WHITE, 256)
        self.add("wall_back", c.box("wall_back", (x0 - t, 0, z0 - t), (x1 + t, height, z0)), back_wall or wall, 512)
        self.add("wall_front", c.box("wall_front", (x0 - t, 0, z1), (x1 + t, height, z1 + t)), wall, 512)
        self.add("wall_left", c.box("wall_left", (x0 - t, 0, z0), (x0, height, z1)), wall, 512)
        self.add("wall_right", c.box("wall_right", (x1, 0, z0), (x1 + t, height, z1)), wall, 512)
        skirting = [c.box("sk", (x0, 0, z0), (x1, 0.35, z0 + 0.08)), c.box("sk", (x0, 0, z1 - 0.08), (x1, 0.35, z1)),
                    c.box("sk", (x0, 0, z0), (x0 + 0.08, 0.35, z1)), c.box("sk", (x1 - 0.08, 0, z0), (x1, 0.35, z1))]
        self.add("skirting", skirting, WHITE_PAINT, 256)

    def window_on_z(self, name, x0, x1, y0, y1, z, inward):
        """A window on a wall facing +z (inward=1) or -z: bright glass, frame, sill, curtains."""
        d = 0.05 * inward
        self.add(name + "_glass", c.box("g", (x0, y0, z), (x1, y1, z + d)), SKY, 256, glow=SKY_GLOW)
        xm, ym = (x0 + x1) / 2, (y0 + y1) / 2
        f = 0.18
        frame = [c.box("f", (x0 - f, y0 - f, z), (x1 + f, y0, z + 3 * d)),
                 c.box("f", (x0 - f, y1, z), (x1 + f, y1 + f, z + 3 * d)),
                 c.box("f", (x0 - f, y0, z), (x0, y1, z + 3 * d)), c.box("f", (x1, y0, z), (x1 + f, y1, z + 3 * d)),
                 c.box("f", (xm - 0.06, y0, z), (xm + 0.06, y1, z + 2 * d)),
                 c.box("f", (x0, ym - 0.06, z), (x1, ym + 0.06, z + 2 * d)),
                 c.box("f", (x0 - 0.4, y0 - 0.3, z), (x1 + 0.4, y0 - f, z + 10 * d))]
        self.add(name + "_frame", frame, WHITE_PAINT, 256)
        curtains = [c.box("c", (x0 - 1.3, y0 - 1.0, z + 4 * d), (x0 - 0.2, y1 + 0.9, z + 6 * d)),
                    c.box("c", (x1 + 0.2, y0 - 1.0, z + 4 * d), (x1 + 1.3, y1 + 0.9, z + 6 * d)),
                    c.box("c", (x0 - 1.5, y1 + 0.9, z + 3 * d), (x1 + 1.5, y1 + 1.1, z + 7 * d))]
        self.add(name + "_curtains", curtains, CURTAIN, 256)
        return Vector(((x0 + x1) / 2, (y0 + y1) / 2, z + 0.3 * inward)), (x1 - x0, y1 - y0)

    def window_on_x(self, name, z0, z1, y0, y1, x, inward):
        d = 0.05 * inward
        self.add(name + "_glass", c.box("g", (x, y0, z0), (x + d, y1, z1)), SKY, 256, glow=SKY_GLOW)
        zm, ym = (z0 + z1) / 2, (y0 + y1) / 2
        f = 0.18
        frame = [c.box("f", (x, y0 - f, z0 - f), (x + 3 * d, y0, z1 + f)),
                 c.box("f", (x, y1, z0 - f), (x + 3 * d, y1 + f, z1 + f)),
                 c.box("f", (x, y0, z0 - f), (x + 3 * d, y1, z0)), c.box("f", (x, y0, z1), (x + 3 * d, y1, z1 + f)),
                 c.box("f", (x, y0, zm - 0.06), (x + 2 * d, y1, zm + 0.06)),
                 c.box("f", (x, ym - 0.06, z0), (x + 2 * d, ym + 0.06, z1)),
                 c.box("f", (x, y0 - 0.3, z0 - 0.4), (x + 10 * d, y0 - f, z1 + 0.4))]
        self.add(name + "_frame", frame, WHITE_PAINT, 256)
        curtains = [c.box("c", (x + 4 * d, y0 - 1.0, z0 - 1.3), (x + 6 * d, y1 + 0.9, z0 - 0.2)),
                    c.box("c", (x + 4 * d, y0 - 1.0, z1 + 0.2), (x + 6 * d, y1 + 0.9, z1 + 1.3)),
                    c.box("c", (x + 3 * d, y1 + 0.9, z0 - 1.5), (x + 7 * d, y1 + 1.1, z1 + 1.5))]
        self.add(name + "_curtains", curtains, CURTAIN, 256)
        return Vector((x + 0.3 * inward, ym, zm)), (z1 - z0, y1 - y0)

    def bake_and_export(self, directory, camera_objects, samples):
        objects = [o for o, _ in self.items]
        sizes = {o.name: s for o, s in self.items}
        c.bake_surfaces(objects, sizes, self.prefix, directory, lighting=True, samples=samples)
        c.export(os.path.join(directory, self.prefix + ".fbx"), objects + camera_objects, animated=True)


# ---------------------------------------------------------------- lights and camera

def area_light(name, centre, size, direction, power, color):
    data = bpy.data.lights.new(name, "AREA")
    data.shape = "RECTANGLE"
    data.size, data.size_y = size
    data.energy = power
    data.color = color
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    obj.location = c.bl(*centre)
    obj.rotation_euler = (c.bl(*direction)).to_track_quat("-Z", "Y").to_euler()
    return obj


def point_light(name, centre, power, color, radius=0.3):
    data = bpy.data.lights.new(name, "POINT")
    data.energy = power
    data.color = color
    data.shadow_soft_size = radius
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    obj.location = c.bl(*centre)
    return obj


def flight_camera(keys):
    """camera1 flies through keys = [(seconds, eye, look_at), ...] (file coordinates),
    always aiming at its moving target; field of view as the demo's 85 degrees."""
    data = bpy.data.cameras.new("camera1")
    data.sensor_fit = "VERTICAL"
    data.angle_y = math.radians(85)
    data.clip_start = 1.0
    data.clip_end = 200.0
    cam = bpy.data.objects.new("camera1", data)
    target = bpy.data.objects.new("camera1_target", None)
    for obj in (cam, target):
        bpy.context.scene.collection.objects.link(obj)
    track = cam.constraints.new("TRACK_TO")
    track.target = target
    track.track_axis = "TRACK_NEGATIVE_Z"
    track.up_axis = "UP_Y"
    for t, eye, look in keys:
        cam.location = c.bl(*eye)
        target.location = c.bl(*look)
        cam.keyframe_insert("location", frame=c.seconds(t))
        target.keyframe_insert("location", frame=c.seconds(t))
    bpy.context.scene.frame_end = c.seconds(keys[-1][0])
    bpy.context.scene.camera = cam
    return [cam, target]


# ---------------------------------------------------------------- furniture

def legs(x0, x1, z0, z1, height, w=0.25):
    return [c.box("leg", (x, 0, z), (x + w, height, z + w))
            for x in (x0, x1 - w) for z in (z0, z1 - w)]


def lamp_on(room, name, base, height, shade_radius, lights):
    x, y, z = base
    stand = [c.cylinder("b", (x, y, z), 0.35, 0.12, 20), c.cylinder("s", (x, y, z), 0.06, height, 12)]
    room.add(name + "_stand", stand, METAL, 128)
    shade = c.cylinder("shade", (x, y + height - 0.2, z), shade_radius, shade_radius * 1.1, 24,
                       radius_top=shade_radius * 0.6)
    room.add(name + "_shade", shade, SHADE, 128, glow=WARM_GLOW)
    lights.append(point_light(name + "_light", (x, y + height + 0.1, z), 180, WARM_GLOW, 0.35))


def ceiling_lamp(room, name, x, z, height, lights):
    room.add(name, c.cylinder(name, (x, height - 0.3, z), 1.2, 0.3, 32, radius_top=1.3), CEILING_LIGHT, 128,
             glow=WARM_GLOW)
    lights.append(area_light(name + "_light", (x, height - 0.35, z), (2.2, 2.2), (0, -1, 0), 450, WARM_GLOW))


def bookshelf(room, name, x0, x1, z0, z1, height, shelves):
    wood = [c.box("side", (x0, 0, z0), (x0 + 0.2, height, z1)), c.box("side", (x1 - 0.2, 0, z0), (x1, height, z1)),
            c.box("back", (x0, 0, z0), (x1, height, z0 + 0.1))]
    for i in range(shelves + 1):
        y = i * (height - 0.2) / shelves
        wood.append(c.box("shelf", (x0, y, z0), (x1, y + 0.2, z1)))
    room.add(name, wood, WALNUT, 512)
    books = []
    step = (height - 0.2) / shelves
    for i in range(shelves):
        y = i * step + 0.2
        x, k = x0 + 0.25, 0
        while x < x1 - 0.8:
            w = 0.22 + 0.1 * ((k * 7) % 3)
            h = step * (0.62 + 0.08 * ((k * 5) % 4))
            books.append(c.box("book", (x, y, z0 + 0.15), (x + w, y + h, z1 - 0.1)))
            x += w + 0.03
            k += 1
    room.add(name + "_books", books, BOOKS, 512)


def picture(room, name, centre, size, axis):
    x, y, z = centre
    w, h = size
    if axis == "z":
        frame = c.box("fr", (x - w / 2, y - h / 2, z), (x + w / 2, y + h / 2, z + 0.12 * (1 if z < 0 else -1)))
    else:
        frame = c.box("fr", (x, y - h / 2, z - w / 2), (x + 0.12 * (1 if x < 0 else -1), y + h / 2, z + w / 2))
    room.add(name, frame, ART, 256)


# ---------------------------------------------------------------- sleep room

SLEEP_CAMERA = [
    (0.0, (2.0, 7.2, 4.0), (-2.5, 2.5, -8.0)),
    (6.0, (0.5, 6.5, 1.5), (-3.0, 2.8, -9.0)),
    (12.0, (3.5, 6.2, -0.5), (6.7, 4.5, -11.0)),
    (18.0, (5.6, 5.6, -3.6), (6.7, 3.7, -9.75)),
    (24.0, (6.1, 4.7, -6.7), (6.72, 3.8, -9.75)),
    (30.0, (7.6, 4.5, -7.1), (6.72, 3.75, -9.75)),
]


def build_sleep_room(directory, samples=40):
    c.reset()
    room = Room("sleep_room")
    x0, x1, z0, z1, height = -6.0, 12.0, -12.0, 6.0, 11.0
    room.shell(x0, x1, z0, z1, height, PLASTER_BLUE, OAK)
    window_centre, window_size = room.window_on_z("window", 4.2, 9.2, 5.0, 9.2, z0, 1)
    lights = [area_light("daylight", tuple(window_centre), window_size, (0, -0.25, 1), 2600, SKY_GLOW)]

    # bed with headboard, mattress, pillows and duvet
    room.add("bed", [c.box("frame", (-5.9, 0.4, -11.9), (0.4, 1.5, -2.6), 0.05),
                     c.box("head", (-5.9, 0, -11.95), (0.4, 5.0, -11.5), 0.08)] +
             legs(-5.9, 0.4, -11.5, -2.6, 0.45), WALNUT, 512)
    room.add("mattress", [c.box("m", (-5.7, 1.5, -11.4), (0.2, 2.4, -2.8), 0.15),
                          c.box("p", (-5.3, 2.4, -11.2), (-3.0, 3.0, -9.8), 0.2),
                          c.box("p", (-2.6, 2.4, -11.2), (-0.2, 3.0, -9.8), 0.2)], LINEN, 512)
    room.add("duvet", c.box("d", (-5.85, 1.9, -9.4), (0.35, 2.65, -2.7), 0.12), DUVET, 512)
    # night stand with a lamp
    room.add("nightstand", [c.box("n", (1.0, 0.0, -11.9), (3.0, 2.4, -9.9), 0.05)], PINE, 256)
    lamp_on(room, "bedlamp", (2.0, 2.4, -10.9), 2.0, 0.6, lights)
    # desk under the window; the glass figure stands on its top at (6.717, 3.25, -9.754)
    room.add("desk", [c.box("top", (3.5, 3.0, -11.95), (10.0, 3.25, -8.4), 0.03),
                      c.box("drawers", (8.2, 0, -11.9), (9.9, 3.0, -8.6), 0.03)] +
             legs(3.6, 5.0, -11.9, -8.5, 3.0), PINE, 512)
    lamp_on(room, "desklamp", (9.2, 3.25, -11.0), 1.8, 0.45, lights)
    room.add("books_desk", [c.box("b", (4.0, 3.25, -11.8), (4.35, 4.6, -10.6)),
                            c.box("b", (4.4, 3.25, -11.8), (4.7, 4.4, -10.7)),
                            c.box("b", (4.75, 3.25, -11.8), (5.2, 4.8, -10.5))], BOOKS, 128)
    # chair pulled back from the desk
    chair = [c.box("seat", (8.6, 1.9, -7.6), (10.6, 2.15, -5.6), 0.04),
             c.box("back", (8.6, 2.15, -5.8), (10.6, 5.2, -5.6), 0.04)] + legs(8.6, 10.6, -7.6, -5.6, 1.9, 0.2)
    room.add("chair", chair, WALNUT, 256)
    # wardrobe on the right wall
    room.add("wardrobe", [c.box("w", (9.6, 0.0, -3.5), (11.95, 8.6, 3.5), 0.05),
                          c.box("line", (9.55, 0.3, -0.03), (9.6, 8.3, 0.03))], WALNUT, 512)
    room.add("handles", [c.box("h", (9.45, 3.8, -0.5), (9.6, 4.8, -0.3)),
                         c.box("h", (9.45, 3.8, 0.3), (9.6, 4.8, 0.5))], METAL, 64)
    # rug, wall shelf with books, pictures, door, ceiling lamp
    room.add("rug", c.box("rug", (-1.5, 0.0, -6.5), (7.0, 0.05, 1.5)), RUG_RED, 512)
    room.add("wallshelf", c.box("s", (-5.95, 6.4, -8.5), (-4.8, 6.6, -3.5)), PINE, 128)
    room.add("wallshelf_books", [c.box("b", (-5.9, 6.6, -8.3 + i * 0.45), (-5.0, 7.6 + 0.2 * (i % 3), -7.95 + i * 0.45))
                                 for i in range(8)], BOOKS, 128)
    picture(room, "painting", (-5.98, 6.5, 0.5), (4.0, 2.8), "x")
    picture(room, "poster", (11.98, 6.0, -7.0), (2.6, 3.4), "x")
    room.add("door", [c.box("d", (5.0, 0, 5.85), (8.6, 8.0, 6.0), 0.03),
                      c.box("k", (5.4, 3.8, 5.7), (5.8, 4.1, 5.85))], WALNUT, 256)
    ceiling_lamp(room, "ceilinglamp", 3.0, -3.0, height, lights)

    camera = flight_camera(SLEEP_CAMERA)
    room.bake_and_export(directory, camera, samples)


# ---------------------------------------------------------------- living room

LIVING_CAMERA = [
    (0.0, (-7.0, 4.6, -1.0), (-15.06, 3.2, -4.45)),      # T 30: the video screen
    (8.0, (-8.5, 4.2, -5.8), (-15.06, 3.2, -4.45)),
    (12.0, (-8.4, 4.6, 2.6), (-11.8, 3.4, 0.5)),         # T 42: the glass
    (19.0, (-9.6, 4.3, 3.4), (-11.8, 3.4, 0.5)),
    (23.0, (-1.8, 4.0, 8.0), (-4.0, 2.0, 4.0)),          # T 53: the sphere
    (30.0, (-7.8, 3.6, 7.6), (-4.0, 2.0, 4.0)),
    (36.0, (6.5, 7.5, 8.0), (-3.0, 2.0, -6.0)),          # the whole room
    (40.0, (2.5, 4.6, 3.0), (0.0, 2.6, -5.5)),           # T 70: the figures wake
    (47.0, (-1.0, 4.4, 2.5), (-0.5, 2.8, -5.5)),
    (52.0, (-3.0, 4.4, 2.5), (-0.5, 2.8, -5.0)),         # T 82: the throw
    (58.0, (0.0, 4.8, 3.5), (-0.4, 2.2, -6.0)),          # T 89: particles and the minuet
    (72.0, (1.5, 5.8, 3.0), (-0.4, 2.2, -6.0)),         # T 102: past B to C's hands
    (86.0, (1.5, 5.4, 4.0), (-0.4, 2.2, -6.0)),
    (93.0, (0.0, 4.6, 2.5), (-0.4, 1.4, -5.5)),          # T 123: the explosion
    # T 126: the smoke rises; seen from a little higher, the whole plume stands against the dark
    # back wall, below the ceiling
    (96.0, (0.0, 6.6, 1.0), (1.4, 4.9, -6.5)),
    (108.0, (2.0, 7.0, 0.8), (1.6, 5.1, -6.5)),
    (120.0, (-0.8, 6.8, 1.0), (1.4, 5.1, -6.5)),
]

LIVING_BOUNDS = (-15.1, 12.0, -16.0, 10.0, 11.0)


def living_room_objects(room, lights):
    x0, x1, z0, z1, height = LIVING_BOUNDS
    room.shell(x0, x1, z0, z1, height, PLASTER_WARM, BIRCH, back_wall=PLASTER_SLATE)
    for name, (za, zb) in (("window_a", (-14.0, -10.4)), ("window_b", (1.8, 5.8))):
        centre, size = room.window_on_x(name, za, zb, 3.6, 8.8, x1, -1)
        lights.append(area_light(name + "_light", tuple(centre), size, (-1, -0.25, 0), 2400, SKY_GLOW))
    # the video screen hangs on the left wall at (-15.06, 3.2, -4.447); bench and bezel below it
    room.add("tv_bench", [c.box("b", (-15.05, 0.3, -8.2), (-13.4, 1.8, -0.8), 0.04)] +
             legs(-15.0, -13.5, -8.1, -0.9, 0.3, 0.2), WALNUT, 512)
    room.add("tv_bezel", c.box("tv", (-15.1, 1.95, -6.1), (-15.075, 4.45, -2.8)), BLACK, 64)
    room.add("speakers", [c.box("s", (-15.0, 1.8, -7.6), (-14.2, 4.3, -6.8), 0.04),
                          c.box("s", (-15.0, 1.8, -2.1), (-14.2, 4.3, -1.3), 0.04)], BLACK, 128)
    # round side table for the glass at (-11.8, 3.0, 0.5)
    room.add("side_table", [c.cylinder("top", (-11.8, props.GLASS_TABLE_HEIGHT - 0.15, 0.5), 1.0, 0.15, 40),
                            c.cylinder("leg", (-11.8, 0.1, 0.5), 0.12, props.GLASS_TABLE_HEIGHT - 0.2, 16),
                            c.cylinder("foot", (-11.8, 0, 0.5), 0.6, 0.1, 32)], WALNUT, 256)
    # pedestal under the mirror sphere at (-4, 2, 4): its top at height 1
    room.add("pedestal", [c.cylinder("p", (-4.0, 0, 4.0), 0.75, 0.85, 40),
                          c.cylinder("cap", (-4.0, 0.85, 4.0), 0.9, 0.15, 40)], MARBLE, 256)
    # sofa along the right wall, coffee table, armchair
    room.add("sofa", [c.box("base", (8.6, 0.3, -9.2), (11.9, 1.9, -0.8), 0.15),
                      c.box("back", (10.7, 1.9, -9.2), (11.9, 4.2, -0.8), 0.25),
                      c.box("arm", (8.6, 1.9, -9.2), (11.9, 3.0, -8.2), 0.2),
                      c.box("arm", (8.6, 1.9, -1.8), (11.9, 3.0, -0.8), 0.2),
                      c.box("cushion", (8.8, 1.9, -8.1), (10.7, 2.4, -5.1), 0.15),
                      c.box("cushion", (8.8, 1.9, -4.9), (10.7, 2.4, -1.9), 0.15)], SOFA, 512)
    room.add("coffee_table", [c.box("t", (4.6, 1.4, -7.0), (7.0, 1.6, -3.6), 0.04)] +
             legs(4.7, 6.9, -6.9, -3.7, 1.4, 0.18), PINE, 256)
    room.add("armchair", [c.box("base", (5.0, 0.3, 5.0), (8.0, 1.9, 8.0), 0.15),
                          c.box("back", (5.0, 1.9, 7.0), (8.0, 4.0, 8.0), 0.2),
                          c.box("arm", (5.0, 1.9, 5.0), (5.8, 2.9, 8.0), 0.15),
                          c.box("arm", (7.2, 1.9, 5.0), (8.0, 2.9, 8.0), 0.15)], SOFA, 256)
    # the open floor in the middle carries a rug for the robots
    room.add("rug", c.box("rug", (-4.5, 0.0, -9.5), (4.0, 0.04, -1.5)), RUG_BLUE, 512)
    bookshelf(room, "bookshelf", -11.0, -5.0, z0, z0 + 1.3, 8.0, 4)
    room.add("plant_pot", c.cylinder("pot", (9.8, 0, -14.0), 0.8, 1.6, 24, radius_top=1.0), TERRACOTTA, 128)
    leaves = [c.sphere("l", (9.8 + dx, 2.4 + dy, -14.0 + dz), r, 16, 8)
              for dx, dy, dz, r in ((0, 0.6, 0, 1.0), (0.5, 1.6, 0.3, 0.8), (-0.4, 2.2, -0.2, 0.7),
                                    (0.2, 3.0, 0.1, 0.55))]
    room.add("plant", leaves, LEAVES, 256)
    lamp_on(room, "floorlamp", (-13.2, 0.0, 7.0), 6.5, 0.8, lights)
    # on the right wall above the sofa: the back wall stays bare behind the smoke's plume
    picture(room, "painting", (x1 - 0.01, 6.6, -5.0), (4.4, 2.8), "x")
    picture(room, "print", (-15.09, 6.5, 4.5), (3.0, 2.2), "x")
    room.add("door", [c.box("d", (-3.0, 0, 9.85), (0.8, 8.2, 10.0), 0.03),
                      c.box("k", (0.2, 3.9, 9.7), (0.5, 4.2, 9.85))], WALNUT, 256)
    ceiling_lamp(room, "ceilinglamp", -2.0, -3.0, height, lights)
    ceiling_lamp(room, "ceilinglamp2", -6.0, 4.0, height, lights)


def build_living_room(directory, samples=40):
    c.reset()
    room = Room("living_room2")
    lights = []
    living_room_objects(room, lights)
    camera = flight_camera(LIVING_CAMERA)
    room.bake_and_export(directory, camera, samples)


def build_transparent_room(directory):
    """One mesh: the living room's walls and furniture, each piece grown by a few hundredths
    about its own centre (walls pulled in) so the copy floats just in front of the opaque room, and
    subdivided so it has many triangles to sort. It reads the glass's diffuse texture."""
    c.reset()
    room = Room("transparent")
    living_room_objects(room, [])
    pieces = []
    for obj, _ in room.items:
        if obj.get("glow") or obj.name == "floor":
            continue
        if obj.name in {"ceiling", "wall_back", "wall_front", "wall_left", "wall_right"}:
            _pull_in(obj, 0.12)
        else:
            _inflate(obj, 0.05)
        pieces.append(obj)
    for obj, _ in room.items:
        if obj not in pieces:
            bpy.data.objects.remove(obj)
    shell = c.join("transparent_living_room", pieces)
    shell.data.materials.clear()
    bpy.context.view_layer.objects.active = shell
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.mesh.subdivide(number_cuts=2)
    bpy.ops.object.mode_set(mode="OBJECT")
    c.image_material(shell, "transparent_living_room", os.path.join(directory, "glass_diffuse.png"))
    c.export(os.path.join(directory, "transparent_living_room.fbx"), [shell])
    return c.triangle_count(shell)


def _inflate(obj, distance):
    """Scales a piece about its bounding box's centre so that its outer faces stand `distance`
    in front of the opaque piece's on every axis, however large the piece is."""
    lo = Vector([min(v.co[i] for v in obj.data.vertices) for i in range(3)])
    hi = Vector([max(v.co[i] for v in obj.data.vertices) for i in range(3)])
    centre = (lo + hi) / 2
    factor = Vector([1 + 2 * distance / max(hi[i] - lo[i], 1e-6) for i in range(3)])
    for v in obj.data.vertices:
        v.co = centre + (v.co - centre) * factor


def _pull_in(obj, distance):
    """Moves a wall or ceiling slab towards the room's middle."""
    x0, x1, z0, z1, height = LIVING_BOUNDS
    middle = c.bl((x0 + x1) / 2, height / 2, (z0 + z1) / 2) - obj.location
    centre = sum((v.co for v in obj.data.vertices), Vector()) / len(obj.data.vertices)
    offset = middle - centre
    dims = [abs(offset.x) / (x1 - x0), abs(offset.y) / (z1 - z0), abs(offset.z) / height]
    axis = dims.index(max(dims))
    shift = Vector((0, 0, 0))
    shift[axis] = math.copysign(distance, offset[axis])
    for v in obj.data.vertices:
        v.co += shift
