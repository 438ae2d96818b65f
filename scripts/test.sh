#!/usr/bin/env bash
# Sets everything up, builds everything and runs the tests. PRESET=asan runs them under the sanitizers.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"
configure_and_build
ctest --preset "$PRESET" -j "$JOBS" "$@"
