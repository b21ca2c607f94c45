#!/usr/bin/env bash
# Regenerates the videos of the video-texture tests (needs ffmpeg).
set -euo pipefail
cd "$(dirname "$0")"
quiet=(-hide_banner -loglevel error -y)

# 100 frames at 25 per second; frame n is one colour: red 2n, green 255 - 2n, blue 128.
ffmpeg "${quiet[@]}" -f lavfi -i "color=black:s=64x48:r=25:d=4" \
  -vf "format=rgb24,geq=r='2*N':g='255-2*N':b=128" -c:v ffv1 -pix_fmt bgr0 numbered_100.avi

# Four coloured quadrants (top red, green; bottom blue, white), Motion JPEG like the demo's video.
quadrants() {
  local size=$1 out=$2
  ffmpeg "${quiet[@]}" -f lavfi -i "color=black:s=${size}:r=25:d=0.2" \
    -vf "format=rgb24,geq=r='if(lt(Y,H/2),255,if(lt(X,W/2),0,255))':g='if(lt(Y,H/2),if(lt(X,W/2),0,255),if(lt(X,W/2),0,255))':b='if(lt(Y,H/2),0,255)'" \
    -c:v mjpeg -q:v 2 -pix_fmt yuvj420p "$out"
}
quadrants 320x240 quadrants_320x240.avi
quadrants 1280x720 quadrants_1280x720.avi

# 20 frames of half a millisecond each: the stream header is patched to 2000 frames per second.
ffmpeg "${quiet[@]}" -f lavfi -i "color=gray:s=64x48:r=25:d=0.8" -c:v ffv1 -pix_fmt bgr0 sub_millisecond.avi
python3 - sub_millisecond.avi <<'PATCH'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
header = data.index(b'strh') + 8  # fccType, fccHandler, flags, priority, language, initial frames
struct.pack_into('<II', data, header + 20, 1, 2000)  # scale, rate
open(sys.argv[1], 'wb').write(data)
PATCH

# A stream header and no frames.
ffmpeg "${quiet[@]}" -f lavfi -i "color=gray:s=64x48:r=25:d=1" -frames:v 0 -c:v ffv1 -pix_fmt bgr0 no_frames.avi

printf 'this is not a video\n' > not_a_video.avi

# The numbered video cut off part-way: the header promises frames the file does not hold.
head -c 8000 numbered_100.avi > numbered_truncated.avi

# 20 frames of 42949673 s each: a frame time in milliseconds beyond what an int holds (it wraps to
# 40 ms when cut to 32 bits).
ffmpeg "${quiet[@]}" -f lavfi -i "color=gray:s=64x48:r=25:d=0.8" -c:v ffv1 -pix_fmt bgr0 endless_frames.avi
python3 - endless_frames.avi <<'PATCH'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
header = data.index(b'strh') + 8
struct.pack_into('<II', data, header + 20, 42949673, 1)  # scale, rate
open(sys.argv[1], 'wb').write(data)
PATCH
# fuzz_huge_frame.avi is kept as the fuzzer found it: 513 bytes whose frames claim more pixels
# than the size rule allows (FFmpeg allocated 214 MB for one before the limit).
