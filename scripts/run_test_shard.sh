#!/usr/bin/env bash
# Runs one ctest entry: a test binary (one GoogleTest shard, chosen by GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX from ctest). With --xvfb, in CI (CI=true) without a display, the binary runs
# under a virtual X server so its window tests run instead of skipping.
set -euo pipefail
xvfb=false
if [ "${1:-}" = "--xvfb" ]; then
  xvfb=true
  shift
fi
if $xvfb && [ "${CI:-}" = "true" ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"
