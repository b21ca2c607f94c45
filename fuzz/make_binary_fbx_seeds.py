#!/usr/bin/env python3
"""Writes a binary FBX copy of every ASCII seed of the FBX fuzz targets, as the demo's models are.

Run from anywhere: python3 fuzz/make_binary_fbx_seeds.py. Each seed.fbx gives binary_seed.fbx
(FBX 7.4 layout: 32-bit offsets, arrays stored plain); the seeds named in WIDE also give
binary7500_seed.fbx (64-bit offsets, arrays deflated), the two layouts the reader knows.
"""
import glob
import os
import re
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "corpus", "fbx_import_fuzzer")
WIDE = ("animated_mesh", "camera_target", "materials", "skin_six_influences")
MAGIC = b"Kaydara FBX Binary  \x00\x1a\x00"
TOKEN = re.compile(r'\s*(?:;[^\n]*|("(?:[^"]*)")|([A-Za-z_][\w|]*)\s*:|([{},*])|([^\s{},:"]+))')


class Record:
    def __init__(self, name):
        self.name, self.values, self.children, self.block = name, [], [], False


def tokens(text):
    for match in TOKEN.finditer(text):
        string, key, mark, word = match.groups()
        if string is not None:
            yield "string", string[1:-1]
        elif key is not None:
            yield "key", key
        elif mark is not None:
            yield mark, mark
        elif word is not None:
            yield "word", word


def number(text):
    try:
        return int(text)
    except ValueError:
        try:
            return float(text)
        except ValueError:
            return text  # a bare word such as T or Y, kept as the ASCII reader keeps it


def parse(stream, name):
    """Reads one record's values and block; an array "*N { a: ... }" becomes one list value."""
    record = Record(name)
    is_array = False
    for kind, text in stream:
        if kind == "key":
            stream.push(kind, text)
            return record
        if kind == "}":
            stream.push(kind, text)
            return record
        if kind == "*":
            is_array = True
            next(stream)
        elif kind == "string":
            record.values.append(text)
        elif kind == "word":
            record.values.append(number(text))
        elif kind == "{":
            record.block = True
            for kind, text in stream:
                if kind == "}":
                    break
                record.children.append(parse(stream, text))
            if is_array:
                items = record.children[0].values if record.children else []
                record.values, record.children, record.block = [items], [], False
            return record
    return record


class Stream:
    def __init__(self, text):
        self.source, self.pushed = tokens(text), []

    def __iter__(self):
        return self

    def __next__(self):
        return self.pushed.pop() if self.pushed else next(self.source)

    def push(self, kind, text):
        self.pushed.append((kind, text))


def read_ascii(path):
    with open(path, encoding="utf-8") as f:
        stream = Stream(f.read())
    return [parse(stream, text) for kind, text in stream if kind == "key"]


def binary_name(text):
    """"Class::Name" is written "Name\\0\\1Class" in binary files."""
    kind, separator, name = text.partition("::")
    if separator and re.fullmatch(r"\w+", kind):
        return name.encode() + b"\x00\x01" + kind.encode()
    return text.encode()


def array(values, name, deflate):
    if any(isinstance(v, float) for v in values):
        code, item = (b"f", "f") if name == "KeyValueFloat" else (b"d", "d")
    elif name == "KeyTime" or any(not -2**31 <= v < 2**31 for v in values):
        code, item = b"l", "q"
    else:
        code, item = b"i", "i"
    data = struct.pack(f"<{len(values)}{item}", *values)
    if deflate:
        data = zlib.compress(data)
    return code + struct.pack("<III", len(values), int(deflate), len(data)) + data


def value(v, wide_id, name, deflate):
    if isinstance(v, list):
        return array(v, name, deflate)
    if isinstance(v, str):
        text = binary_name(v)
        return b"S" + struct.pack("<I", len(text)) + text
    if isinstance(v, float):
        return b"D" + struct.pack("<d", v)
    if wide_id or not -2**31 <= v < 2**31:
        return b"L" + struct.pack("<q", v)
    return b"I" + struct.pack("<i", v)


def write_record(out, record, wide, deflate, parent):
    offsets = "<QQQ" if wide else "<III"
    header = struct.calcsize(offsets) + 1
    # Object ids and connection ends are 64-bit in binary files.
    ids = {0} if parent == "Objects" else {1, 2} if record.name == "C" else set()
    properties = b"".join(value(v, i in ids, record.name, deflate) for i, v in enumerate(record.values))
    start = len(out)
    out += b"\x00" * header + record.name.encode() + properties
    for child in record.children:
        write_record(out, child, wide, deflate, record.name)
    if record.block:
        out += b"\x00" * header
    out[start:start + header] = struct.pack(offsets, len(out), len(record.values), len(properties)) + \
        bytes([len(record.name)])


def file_version(records):
    for record in records:
        for child in record.children if record.name == "FBXHeaderExtension" else []:
            if child.name == "FBXVersion" and child.values:
                return child.values[0]
    return 7400


def write_binary(records, path, version):
    wide = version >= 7500
    out = bytearray(MAGIC + struct.pack("<I", version))
    for record in records:
        write_record(out, record, wide, deflate=wide, parent=None)
    out += b"\x00" * (25 if wide else 13)
    with open(path, "wb") as f:
        f.write(out)


def set_version(records, version):
    for record in records:
        for child in record.children if record.name == "FBXHeaderExtension" else []:
            if child.name == "FBXVersion":
                child.values = [version]


def main():
    for path in sorted(glob.glob(os.path.join(SEEDS, "*.fbx"))):
        stem = os.path.splitext(os.path.basename(path))[0]
        if stem.startswith("binary"):
            continue
        records = read_ascii(path)
        write_binary(records, os.path.join(SEEDS, f"binary_{stem}.fbx"), file_version(records))
        if stem in WIDE:
            set_version(records, 7500)
            write_binary(records, os.path.join(SEEDS, f"binary7500_{stem}.fbx"), 7500)


if __name__ == "__main__":
    main()
