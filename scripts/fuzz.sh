#!/usr/bin/env bash
# Builds the loader's fuzz target with clang (libFuzzer + AddressSanitizer) in build/fuzz and runs
# it for a bounded time on a seed corpus written by the data-file writer: each input is loaded,
# its first room started and a few frames run. Not part of CI.
#   scripts/fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"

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

if [ -f scripts/env.sh ]; then source scripts/env.sh; fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSKARROW_FUZZ=ON -DSKARROW_TESTS=OFF -DSKARROW_BENCH=OFF
cmake --build build/fuzz --target loader_fuzz loader_fuzz_seeds

CORPUS=build/fuzz/corpus/loader
mkdir -p "$CORPUS"
build/fuzz/tests/fuzz/loader_fuzz_seeds "$CORPUS"
# Inputs that fail are written to build/fuzz/artifacts/ (crash-*, timeout-*, leak-*).
mkdir -p build/fuzz/artifacts
build/fuzz/tests/fuzz/loader_fuzz "$CORPUS" -artifact_prefix=build/fuzz/artifacts/ \
  -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 -print_final_stats=1
