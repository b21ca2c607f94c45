#!/usr/bin/env python3
"""Writes the small ASCII FBX 7.4 files the FBX tests load, each showing one case.

Run from anywhere: python3 tests/data/fbx/make_fixtures.py. The images come from ImageMagick's
`convert`. Times are in file units: 46186158000 per second.
"""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SECOND = 46186158000
LINEAR, CONSTANT, CUBIC = 0x4, 0x2, 0x8


def array(name, values, indent="\t\t"):
    text = ",".join(repr(v) if isinstance(v, float) else str(v) for v in values)
    return f"{indent}{name}: *{len(values)} {{\n{indent}\ta: {text}\n{indent}}}\n"


def props(entries, indent="\t\t"):
    lines = "".join(f"{indent}\tP: {entry}\n" for entry in entries)
    return f"{indent}Properties70:  {{\n{lines}{indent}}}\n"


def vector(name, kind, xyz, flags="A"):
    return f'"{name}", "{kind}", "", "{flags}",' + ",".join(str(v) for v in xyz)


class Fbx:
    def __init__(self, version=7400, axes=(1, 1, 2, 1, 0, 1), header_extra=""):
        self.version, self.axes, self.header_extra = version, axes, header_extra
        self.objects, self.links = [], []

    def add(self, kind, oid, name, subclass, body=""):
        self.objects.append(f'\t{kind}: {oid}, "{kind}::{name}", "{subclass}" {{\n{body}\t}}\n')
        return oid

    def link(self, child, parent, prop=None):
        self.links.append(f'\tC: "OP",{child},{parent}, "{prop}"\n' if prop else f'\tC: "OO",{child},{parent}\n')

    def model(self, oid, name, subclass, parent=0, translation=(0, 0, 0), rotation=(0, 0, 0), extra=()):
        entries = [vector("Lcl Translation", "Lcl Translation", translation),
                   vector("Lcl Rotation", "Lcl Rotation", rotation)] + list(extra)
        self.add("Model", oid, name, subclass, props(entries))
        self.link(oid, parent)
        return oid

    def mesh(self, oid, name, points, polygons, normals=True, tangent_space=False):
        body = array("Vertices", [c for p in points for c in p])
        corners = []
        for polygon in polygons:
            corners += polygon[:-1] + [-polygon[-1] - 1]
        body += array("PolygonVertexIndex", corners)
        count = sum(len(p) for p in polygons)
        layers = []
        if normals:
            body += ('\t\tLayerElementNormal: 0 {\n\t\t\tMappingInformationType: "ByPolygonVertex"\n'
                     '\t\t\tReferenceInformationType: "Direct"\n' + array("Normals", [0, 0, 1] * count, "\t\t\t")
                     + "\t\t}\n")
            layers.append("LayerElementNormal")
        uvs = [0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0]
        body += ('\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: "ByPolygonVertex"\n'
                 '\t\t\tReferenceInformationType: "IndexToDirect"\n' + array("UV", uvs, "\t\t\t")
                 + array("UVIndex", [i % 4 for i in range(count)], "\t\t\t") + "\t\t}\n")
        layers.append("LayerElementUV")
        if tangent_space:
            for element, values in (("Binormal", [0, 1, 0]), ("Tangent", [1, 0, 0])):
                body += (f'\t\tLayerElement{element}: 0 {{\n\t\t\tMappingInformationType: "ByPolygonVertex"\n'
                         '\t\t\tReferenceInformationType: "Direct"\n'
                         + array(f"{element}s", values * count, "\t\t\t") + "\t\t}\n")
                layers.append(f"LayerElement{element}")
        body += "\t\tLayer: 0 {\n\t\t\tVersion: 100\n" + "".join(
            f'\t\t\tLayerElement:  {{\n\t\t\t\tType: "{layer}"\n\t\t\t\tTypedIndex: 0\n\t\t\t}}\n' for layer in layers)
        body += "\t\t}\n"
        return self.add("Geometry", oid, name, "Mesh", body)

    def curve(self, oid, times, values, flags=LINEAR, slopes=(0.0, 0.0)):
        body = "\t\tDefault: 0\n\t\tKeyVer: 4008\n" + array("KeyTime", times) + array("KeyValueFloat", values)
        body += array("KeyAttrFlags", [flags]) + array("KeyAttrDataFloat", [slopes[0], slopes[1], 0, 0])
        body += array("KeyAttrRefCount", [len(times)])
        return self.add("AnimationCurve", oid, "", "", body)

    def curve_node(self, oid, name, target, prop, layer, defaults, curves):
        self.add("AnimationCurveNode", oid, name, "",
                 props([f'"d|{axis}", "Number", "", "A",{value}' for axis, value in zip("XYZ", defaults)]))
        self.link(oid, layer)
        self.link(oid, target, prop)
        for axis, curve in curves.items():
            self.link(curve, oid, f"d|{axis}")

    def stack(self, oid, name, layers):
        self.add("AnimationStack", oid, name, "", props([f'"LocalStop", "KTime", "Time", "",{SECOND}']))
        for layer_id, weight, mode in layers:
            self.add("AnimationLayer", layer_id, f"Layer{layer_id}", "",
                     props([f'"Weight", "Number", "", "A",{weight}', f'"BlendMode", "enum", "", "",{mode}']))
            self.link(layer_id, oid)

    def write(self, name):
        up, up_sign, front, front_sign, coord, coord_sign = self.axes
        settings = props([f'"UpAxis", "int", "Integer", "",{up}', f'"UpAxisSign", "int", "Integer", "",{up_sign}',
                          f'"FrontAxis", "int", "Integer", "",{front}',
                          f'"FrontAxisSign", "int", "Integer", "",{front_sign}',
                          f'"CoordAxis", "int", "Integer", "",{coord}',
                          f'"CoordAxisSign", "int", "Integer", "",{coord_sign}'], "\t")
        text = (f"; FBX {self.version // 1000}.{self.version // 100 % 10}.0 project file\n"
                f"FBXHeaderExtension:  {{\n\tFBXHeaderVersion: 1003\n\tFBXVersion: {self.version}\n"
                f"{self.header_extra}}}\nGlobalSettings:  {{\n\tVersion: 1000\n{settings}}}\n"
                "Objects:  {\n" + "".join(self.objects) + "}\nConnections:  {\n" + "".join(self.links) + "}\n")
        with open(os.path.join(HERE, name), "w") as out:
            out.write(text)


TRIANGLE = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]


def camera_attribute(fbx, oid, name, position, interest, roll):
    fbx.add("NodeAttribute", oid, name, "Camera",
            props([vector("Position", "Vector", position), vector("UpVector", "Vector", (0, 1, 0)),
                   vector("InterestPosition", "Vector", interest), f'"Roll", "Roll", "", "A",{roll}'])
            + '\t\tTypeFlags: "Camera"\n')


def camera_files():
    # camera1 at z = 10 looking at a target that moves from the origin to x = 5 in one second,
    # or to x = -5 in the second stack.
    fbx = Fbx()
    target = fbx.model(20, "target", "Null")
    fbx.model(10, "camera1", "Camera", translation=(0, 0, 10))
    camera_attribute(fbx, 11, "camera1", (0, 0, 10), (0, 0, 0), 0)
    fbx.link(11, 10)
    fbx.link(target, 10, "LookAtProperty")
    fbx.stack(90, "Take 001", [(91, 100, 1)])
    fbx.curve(93, [0, SECOND], [0.0, 5.0])
    fbx.curve_node(92, "T", target, "Lcl Translation", 91, (0, 0, 0), {"X": 93})
    fbx.stack(80, "Other take", [(81, 100, 1)])
    fbx.curve(83, [0, SECOND], [0.0, -5.0])
    fbx.curve_node(82, "T", target, "Lcl Translation", 81, (0, 0, 0), {"X": 83})
    fbx.write("camera_target.fbx")

    # Without a target: the camera looks along its node's +X axis, rolled by 0 or 90 degrees.
    for name, roll in (("camera_free.fbx", 0), ("camera_roll90.fbx", 90)):
        fbx = Fbx()
        fbx.model(10, "camera1", "Camera", translation=(0, 0, 10))
        camera_attribute(fbx, 11, "camera1", (0, 0, 10), (0, 0, 0), roll)
        fbx.link(11, 10)
        fbx.write(name)

    fbx = Fbx()
    fbx.model(10, "camera2", "Camera", translation=(0, 0, 10))
    camera_attribute(fbx, 11, "camera2", (0, 0, 10), (0, 0, 0), 0)
    fbx.link(11, 10)
    fbx.write("camera_other_name.fbx")


def skin_file(name, influences, bind=(0, 0, 0)):
    """A triangle skinned to bones bone0..boneN; influences: {cluster: [(point, weight)]}.
    Every bone is bound at the translation `bind` (the mesh stays at the origin), and each
    cluster stores its Transform relative to its bone, as FBX files do. bone0 moves by +1 in x
    over one second; the bind pose is the pose at time 0."""
    fbx = Fbx()
    fbx.model(10, "figure", "Mesh")
    fbx.mesh(11, "figure", TRIANGLE, [[0, 1, 2]])
    fbx.link(11, 10)
    fbx.add("Deformer", 12, "skin", "Skin", "\t\tVersion: 101\n")
    fbx.link(12, 11)
    def translation(x, y, z):
        return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]
    for cluster, points in sorted(influences.items()):
        bone = fbx.model(100 + cluster, f"bone{cluster}", "LimbNode", translation=bind)
        body = array("Indexes", [p for p, _ in points]) + array("Weights", [w for _, w in points])
        body += array("Transform", translation(*(-v for v in bind))) + array("TransformLink", translation(*bind))
        fbx.add("Deformer", 200 + cluster, f"cluster{cluster}", "Cluster", body)
        fbx.link(200 + cluster, 12)
        fbx.link(bone, 200 + cluster)
    fbx.stack(90, "Take 001", [(91, 100, 1)])
    fbx.curve(93, [0, SECOND], [float(bind[0]), bind[0] + 1.0])
    fbx.curve_node(92, "T", 100 + min(influences), "Lcl Translation", 91, bind, {"X": 93})
    fbx.write(name)


def skin_files():
    # Point 0 has six influences (0.05 .. 0.3); point 1 two equal ones (clusters 2 and 4).
    six = {c: [(0, w)] for c, w in enumerate([0.05, 0.3, 0.1, 0.25, 0.15, 0.2])}
    six[2].append((1, 0.5))
    six[4].append((1, 0.5))
    six[0].append((2, 1.0))
    skin_file("skin_six_influences.fbx", six)
    skin_file("skin_one_cluster.fbx", {0: [(0, 1.0), (1, 1.0), (2, 1.0)]})
    skin_file("skin_raised_bones.fbx", {0: [(0, 1.0), (1, 1.0)], 1: [(2, 1.0)]}, bind=(0, 5, 0))


def material_file():
    """Two quads: one with a Lambert material and a lower-case .jpg diffuse texture, one with a
    Phong material whose emissive texture is the same texture object (one unique id) and whose
    bump texture names a .bmp; only the second has binormals and tangents."""
    fbx = Fbx()
    quads = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0), (2, 1, 0)]
    fbx.model(10, "plain", "Mesh", translation=(0, 0, -2))
    fbx.mesh(11, "plain", quads, [[0, 1, 2, 3], [1, 4, 5, 2]])
    fbx.link(11, 10)
    fbx.model(20, "shiny", "Mesh", translation=(3, 0, 0))
    fbx.mesh(21, "shiny", quads[:4], [[0, 1, 2, 3]], tangent_space=True)
    fbx.link(21, 20)
    fbx.add("Material", 30, "lambert", "", '\t\tShadingModel: "lambert"\n'
            + props([vector("DiffuseColor", "Color", (0.5, 0.5, 0.5))]))
    fbx.add("Material", 31, "phong", "", '\t\tShadingModel: "phong"\n'
            + props([vector("EmissiveColor", "Color", (0.1, 0.2, 0.3)), '"EmissiveFactor", "Number", "", "A",0.5',
                     vector("AmbientColor", "Color", (0.4, 0.4, 0.4)), vector("DiffuseColor", "Color", (0.6, 0.7, 0.8)),
                     '"DiffuseFactor", "Number", "", "A",0.9', vector("SpecularColor", "Color", (1, 1, 1)),
                     '"Shininess", "Number", "", "A",32']))
    fbx.link(30, 10)
    fbx.link(31, 20)
    fbx.add("Texture", 40, "wood", "", '\t\tFileName: "C:\\\\nowhere\\\\wood.jpg"\n\t\tRelativeFilename: "wood.jpg"\n')
    fbx.add("Texture", 41, "bumps", "", '\t\tFileName: "bumps.bmp"\n\t\tRelativeFilename: "bumps.bmp"\n')
    fbx.link(40, 30, "DiffuseColor")
    fbx.link(40, 31, "EmissiveColor")
    fbx.link(41, 31, "Bump")
    fbx.write("materials.fbx")
    subprocess.run(["convert", "-size", "4x4", "xc:#804020", os.path.join(HERE, "wood.jpg")], check=True)
    subprocess.run(["convert", "-size", "4x4", "xc:gray", os.path.join(HERE, "bumps.bmp")], check=True)


def axis_files():
    # Z up, front -Y, as 3ds Max writes: a node at z = 5 is at y = 5 in OpenGL axes.
    fbx = Fbx(axes=(2, 1, 1, -1, 0, 1))
    fbx.model(10, "high", "Null", translation=(0, 0, 5))
    fbx.write("z_up.fbx")
    fbx = Fbx()
    fbx.model(10, "high", "Null", translation=(0, 0, 5))
    fbx.write("y_up.fbx")


def animation_file():
    """One node: x linear 0 -> 10 over 1 s on the base layer plus an additive layer at half
    weight adding 4; y constant 0 then 3 at 1 s; z cubic from 0 to 1 with zero slopes."""
    fbx = Fbx()
    node = fbx.model(10, "mover", "Null")
    fbx.stack(90, "Take 001", [(91, 100, 1), (95, 50, 0)])
    fbx.curve(93, [0, SECOND], [0.0, 10.0])
    fbx.curve(94, [0, SECOND], [0.0, 3.0], flags=CONSTANT)
    fbx.curve(96, [0, SECOND], [0.0, 1.0], flags=CUBIC)
    fbx.curve_node(92, "T", node, "Lcl Translation", 91, (0, 0, 0), {"X": 93, "Y": 94, "Z": 96})
    fbx.curve(98, [0, SECOND], [4.0, 4.0])
    fbx.curve_node(97, "T", node, "Lcl Translation", 95, (0, 0, 0), {"X": 98})
    fbx.stack(80, "Second take", [(81, 100, 1)])
    fbx.write("animation_layers.fbx")


def animated_mesh_file():
    """A mesh without a skin whose node moves from x = 0 to x = 4 in one second."""
    fbx = Fbx()
    node = fbx.model(10, "mover", "Mesh")
    fbx.mesh(11, "mover", TRIANGLE, [[0, 1, 2]])
    fbx.link(11, 10)
    fbx.stack(90, "Take 001", [(91, 100, 1)])
    fbx.curve(93, [0, SECOND], [0.0, 4.0])
    fbx.curve_node(92, "T", node, "Lcl Translation", 91, (0, 0, 0), {"X": 93})
    fbx.write("animated_mesh.fbx")


def deformer_files():
    fbx = Fbx()
    fbx.model(10, "cached", "Mesh")
    fbx.mesh(11, "cached", TRIANGLE, [[0, 1, 2]])
    fbx.link(11, 10)
    for deformer, cache, file in ((12, 13, "present.mc"), (14, 15, "missing.mc")):
        fbx.add("Deformer", deformer, f"cache{deformer}", "VertexCacheDeformer",
                props(['"Active", "bool", "", "",1']))
        fbx.add("Cache", cache, file, "", props([f'"CacheFile", "KString", "", "", "{file}"']))
        fbx.link(deformer, 11)
        fbx.link(cache, deformer)
    fbx.write("vertex_cache.fbx")
    with open(os.path.join(HERE, "present.mc"), "w") as out:
        out.write("cache\n")


def failure_files():
    Fbx(header_extra="\tEncryptionType: 1\n").write("password_protected.fbx")
    Fbx(version=6100).write("version_6100.fbx")


if __name__ == "__main__":
    camera_files()
    skin_files()
    material_file()
    axis_files()
    animation_file()
    animated_mesh_file()
    deformer_files()
    failure_files()
