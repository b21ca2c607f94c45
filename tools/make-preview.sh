#!/usr/bin/env bash
# Makes the README's animated preview, docs/pictures/preview.webp: two-second clips of the demo's
# stretches, cut from a recording of lumivane-capture.
#
#   tools/make-preview.sh [RECORDING]
#
# Without RECORDING it records the demo first, small and at 10 frames a second (build/ must be
# built; this takes a while, as the demo plays from 0 to the last clip). Cutting the clips needs
# ffmpeg's command-line tool (apt-get install ffmpeg); the build does not.
set -euo pipefail
cd "$(dirname "$0")/.."

clip_starts=(5 33 72 95 130)  # demo seconds: bedroom, video screen, robots, particles, smoke
clip_seconds=2
preview_fps=10
preview_side=256
output=docs/pictures/preview.webp

command -v ffmpeg >/dev/null || { echo "make-preview: needs ffmpeg (apt-get install ffmpeg)" >&2; exit 1; }

recording="${1:-}"
if [ -z "$recording" ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  recording="$scratch/demo.mp4"
  last=$(( clip_starts[${#clip_starts[@]} - 1] + clip_seconds ))
  capture=(./tools/lumivane-capture --video "$recording" --fps "$preview_fps" --size 320x320 --until "$last")
  if [ -n "${DISPLAY:-}" ]; then
    (cd build && "${capture[@]}" >/dev/null)
  else
    (cd build && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset +extension GLX" "${capture[@]}" >/dev/null)
  fi
fi

clips=()
for start in "${clip_starts[@]}"; do clips+=("between(t\,$start\,$(( start + clip_seconds ))-0.001)"); done
chosen=$(IFS=+; echo "${clips[*]}")
ffmpeg -v error -y -i "$recording" -an \
  -vf "select='$chosen',setpts=N/FRAME_RATE/TB,fps=$preview_fps,scale=$preview_side:$preview_side:flags=lanczos" \
  -c:v libwebp_anim -loop 0 -quality 60 -compression_level 6 "$output"
echo "wrote $output ($(du -k "$output" | cut -f1) KB)"
