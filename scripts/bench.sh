#!/usr/bin/env bash
# Builds and runs every benchmark binary; each prints one line per figure.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"
configure_and_build
for b in "$ROOT"/build/"$PRESET"/bench/bench_*; do
  [ -x "$b" ] && "$b" --benchmark_format=console --benchmark_min_time=0.2 "$@"
done
