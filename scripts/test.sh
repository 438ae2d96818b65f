#!/usr/bin/env bash
# Sets everything up, checks the layer order of the includes and the formatting, builds everything
# and runs the tests. PRESET=asan runs them under AddressSanitizer and UBSan, PRESET=tsan under
# ThreadSanitizer.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"
python3 "$ROOT/scripts/check_layers.py"
"$ROOT/scripts/check_format.sh"
configure_and_build
ctest --preset "$PRESET" -j "$JOBS" "$@"
