#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) into build-fuzz/ and
# runs each for SECONDS (default 60), or only the TARGETs named. Each starts from its committed
# seeds in fuzz/corpus/TARGET/ (or the folder seed_folders names); what it learns stays in
# build-fuzz/corpus/TARGET/. A crash leaves its input as build-fuzz/TARGET-crash-* and fails the
# run.
#   fuzz/run_fuzzers.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
out=build-fuzz
mkdir -p "$out"

flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc -Ifuzz)
image_sources=(src/core/DecodedImage.cpp src/core/JpegDecoder.cpp src/core/PngDecoder.cpp
               src/core/GifDecoder.cpp src/core/TiffDecoder.cpp src/core/TgaDecoder.cpp)
build_target() {
  local target=$1
  shift
  clang++ "${flags[@]}" "$@" -o "$out/$target"
}

declare -A builders=(
  [fbx_import_fuzzer]="fuzz/fbx_import_fuzzer.cpp src/scene/fbx/*.cpp src/core/FileContents.cpp src/core/PrintableText.cpp -lz"
  [model_loader_fuzzer]="fuzz/model_loader_fuzzer.cpp src/scene/*.cpp src/scene/fbx/*.cpp src/core/*.cpp -I/usr/include/stb -lstb -lGLEW -lGL -lglfw -lz -ljpeg -lpng -lgif -ltiff -lavformat -lavcodec -lswscale -lavutil"
  [sound_project_fuzzer]="fuzz/sound_project_fuzzer.cpp src/sound/SoundProjectFile.cpp src/core/PrintableText.cpp"
  [sound_file_fuzzer]="fuzz/sound_file_fuzzer.cpp src/sound/DecodedSound.cpp -lsndfile"
  [video_decoder_fuzzer]="fuzz/video_decoder_fuzzer.cpp src/core/VideoDecoder.cpp src/core/DecodedImage.cpp -lavformat -lavcodec -lswscale -lavutil"
)
# Targets that start from another target's seeds: the loader reads the importer's FBX files.
declare -A seed_folders=([model_loader_fuzzer]=fbx_import_fuzzer)
for format in jpeg png gif tiff tga; do
  decoder="Decode${format^}"
  builders[${format}_decoder_fuzzer]="-DIMAGE_DECODER=$decoder fuzz/image_decoder_fuzzer.cpp ${image_sources[*]} -I/usr/include/stb -ljpeg -lpng -lgif -ltiff"
done

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(printf '%s\n' "${!builders[@]}" | sort))

for target in "${targets[@]}"; do
  # shellcheck disable=SC2086  # the builder lines are word lists
  build_target "$target" ${builders[$target]}
done

export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A fuzz process removes its input file (named by its pid) as it exits.
leftover_inputs_of_ended_processes() {
  local file pid
  for file in /dev/shm/lumivane-fuzz-*; do
    [ -e "$file" ] || continue
    pid=${file#/dev/shm/lumivane-fuzz-}
    [ -d "/proc/${pid%%.*}" ] || return 1
  done
}

status=0
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target"
  cp -n fuzz/corpus/"${seed_folders[$target]:-$target}"/* "$out/corpus/$target/"
  log="$out/$target.log"
  # close_fd_mask=3: the targets' own console output (the loader reports every step) is dropped;
  # the fuzzer's and the sanitizers' reports are not.
  if ! "$out/$target" "$out/corpus/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$out/$target-" >"$log" 2>&1; then
    tail -60 "$log"
    status=1
  fi
  if ! leftover_inputs_of_ended_processes; then
    echo "$target left its input file in /dev/shm"
    status=1
  fi
  echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${seconds} s"
done
exit $status
