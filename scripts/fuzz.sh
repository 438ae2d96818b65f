#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer) in build/fuzz and runs each for a
# bounded time on a seed corpus written by the project's own writers (the loader's inputs are each
# loaded, their first room started and a few frames run). Not part of CI.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   (default 60 seconds each; targets: loader room png jpeg
#                                            gif qiof dds texture sprite_image skeleton shader
#                                            vector, all by default)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=(loader room png jpeg gif qiof dds texture sprite_image skeleton shader vector); fi

# clang and its runtime libraries (libFuzzer, AddressSanitizer): Debian 12 packages.
PACKAGES=(clang libclang-rt-14-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
scripts/setup.sh

if [ -f scripts/env.sh ]; then source scripts/env.sh; fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSKARROW_FUZZ=ON -DSKARROW_TESTS=OFF -DSKARROW_BENCH=OFF
build_targets=(loader_fuzz_seeds room_save_fuzz_seeds image_fuzz_seeds skeleton_fuzz_seeds shader_fuzz_seeds
  vector_fuzz_seeds)
fuzz_target() { if [ "$1" = room ]; then echo room_save_fuzz; else echo "$1_fuzz"; fi; }
for t in "${TARGETS[@]}"; do build_targets+=("$(fuzz_target "$t")"); done
cmake --build build/fuzz --target "${build_targets[@]}"

FUZZ=build/fuzz/tests/fuzz
mkdir -p build/fuzz/corpus/loader build/fuzz/corpus/room build/fuzz/corpus/images build/fuzz/corpus/skeleton \
  build/fuzz/corpus/shader build/fuzz/corpus/vector
"$FUZZ/loader_fuzz_seeds" build/fuzz/corpus/loader
"$FUZZ/room_save_fuzz_seeds" build/fuzz/corpus/room
"$FUZZ/image_fuzz_seeds" build/fuzz/corpus/images
"$FUZZ/skeleton_fuzz_seeds" build/fuzz/corpus/skeleton
"$FUZZ/shader_fuzz_seeds" build/fuzz/corpus/shader
"$FUZZ/vector_fuzz_seeds" build/fuzz/corpus/vector
# Inputs that fail are written to build/fuzz/artifacts/<target>/ (crash-*, timeout-*, leak-*).
for t in "${TARGETS[@]}"; do
  case "$t" in
    loader) corpus=build/fuzz/corpus/loader; max_len=65536 ;;
    skeleton) corpus=build/fuzz/corpus/skeleton; max_len=65536 ;;
    room) corpus=build/fuzz/corpus/room; max_len=16384 ;;
    shader) corpus=build/fuzz/corpus/shader; max_len=16384 ;;
    vector) corpus=build/fuzz/corpus/vector; max_len=65536 ;;
    sprite_image) corpus=build/fuzz/corpus/images/texture; max_len=16384 ;;
    *) corpus=build/fuzz/corpus/images/$t; max_len=16384 ;;
  esac
  echo "== $t"
  mkdir -p "build/fuzz/artifacts/$t"
  "$FUZZ/$(fuzz_target "$t")" "$corpus" -artifact_prefix="build/fuzz/artifacts/$t/" -max_total_time="$SECONDS_TO_RUN" \
    -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
done
