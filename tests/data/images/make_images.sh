#!/bin/sh
# Regenerates the image fixtures with ImageMagick (Debian package imagemagick). Each image is
# 16 x 16 in four 8 x 8 quadrants: red top left, green top right, blue bottom left, white bottom
# right, so a loader's row order shows in any corner.
set -eu
cd "$(dirname "$0")"
convert=/usr/bin/convert
$convert -size 8x8 xc:red xc:lime +append \( -size 8x8 xc:blue xc:white +append \) -append \
  -depth 8 -type TrueColor quadrants.png
for format in jpg gif tif; do
  $convert quadrants.png "quadrants.$format"
done
# ImageMagick marks its TGA rows bottom-up but stores them top-down, so the TGA fixtures are
# written here: 32-bit BGRA, one stored bottom row first, one top row first (descriptor bit 5).
python3 - <<'PY'
import struct
RED, GREEN, BLUE, WHITE = (0, 0, 255, 255), (0, 255, 0, 255), (255, 0, 0, 255), (255, 255, 255, 255)
def row(y):  # y = 0 is the top row
    left, right = (RED, GREEN) if y < 8 else (BLUE, WHITE)
    return b"".join(bytes(left if x < 8 else right) for x in range(16))
for name, descriptor, order in (("quadrants.tga", 0x08, range(15, -1, -1)),
                                ("quadrants_top_first.tga", 0x28, range(16))):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 16, 16, 32, descriptor)
    with open(name, "wb") as out:
        out.write(header + b"".join(row(y) for y in order))
PY
cp quadrants.png quadrants_upper.PNG
printf 'not an image at all' > broken.png
cp quadrants.png quadrants.bmp
# A TIFF whose header claims an image 2^30 pixels wide: a loader must refuse it, not allocate it.
python3 - <<'PY'
import struct
data = bytearray(open("quadrants.tif", "rb").read())
ifd = struct.unpack_from("<I", data, 4)[0]
for entry in range(struct.unpack_from("<H", data, ifd)[0]):
    at = ifd + 2 + 12 * entry
    if struct.unpack_from("<H", data, at)[0] == 0x100:  # ImageWidth, as a 32-bit value
        struct.pack_into("<HII", data, at + 2, 4, 1, 1 << 30)
open("huge.tif", "wb").write(data)
PY
# Damaged and hostile files: each must be refused (or, for the cut JPEG, reported as damaged)
# before any pixel memory of the claimed size exists.
python3 - <<'PY'
import struct
def tiff(width, height, strip_bytes, compression=1):
    """An 8-bit grey TIFF whose one strip holds strip_bytes bytes."""
    entries = [(0x100, 4, width), (0x101, 4, height), (0x102, 3, 8), (0x103, 3, compression), (0x106, 3, 1),
               (0x111, 4, 0), (0x115, 3, 1), (0x116, 4, height), (0x117, 4, strip_bytes)]
    ifd = 8
    data_at = ifd + 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\0" + struct.pack("<I", ifd) + struct.pack("<H", len(entries)))
    for tag, kind, value in entries:
        value = data_at if tag == 0x111 else value
        out += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    return bytes(out + b"\0\0\0\0" + b"\x80" * strip_bytes)
open("claims_16384_square.tif", "wb").write(tiff(16384, 16384, 6))
open("claims_4096_square.tif", "wb").write(tiff(4096, 4096, 6, compression=8))  # deflate
open("strip_beyond_end.tif", "wb").write(tiff(16, 16, 256)[:-100])
gif = bytearray(open("quadrants.gif", "rb").read())
struct.pack_into("<HH", gif, 6, 22544, 22616)  # the logical screen
open("claims_22544_wide.gif", "wb").write(gif)
for name in ("quadrants.jpg", "quadrants.png", "quadrants.gif", "quadrants.tga"):
    data = open(name, "rb").read()
    stem, extension = name.split(".")
    # The JPEG's tables fill most of it: its cut falls inside the compressed pixels instead.
    keep = len(data) - 8 if extension == "jpg" else len(data) // 2
    open("cut_" + stem + "." + extension, "wb").write(data[:keep])
tga = bytearray(open("quadrants.tga", "rb").read())
struct.pack_into("<HH", tga, 12, 40000, 40000)
open("claims_40000_square.tga", "wb").write(tga)
PY
# fuzz_gif_no_error_text.gif is kept as the fuzzer found it: a first picture cut short, for
# which giflib gives an error code without a text.
