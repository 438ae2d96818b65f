#!/usr/bin/env bash
# Sets everything up, builds the program and runs it. Arguments go to the program.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"
configure_and_build --target skarrow
exec "$ROOT/build/$PRESET/app/skarrow" "$@"
