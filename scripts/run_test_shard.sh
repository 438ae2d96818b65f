#!/usr/bin/env bash
# Runs one ctest entry: a test binary (one GoogleTest shard, chosen by GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX from ctest). With --xvfb, in CI (CI=true) without a display, the binary runs
# under a virtual X server so its window tests run instead of skipping.
#
# The cases run in a shuffled order so a test that leans on what an earlier one left shows at
# once. The seed is printed; SKARROW_TEST_SEED=<n> repeats an order, SKARROW_TEST_SEED=off runs
# the cases in file order.
set -euo pipefail
xvfb=false
if [ "${1:-}" = "--xvfb" ]; then
  xvfb=true
  shift
fi
seed="${SKARROW_TEST_SEED:-$((RANDOM % 99999 + 1))}"
if [ "$seed" != "off" ]; then
  export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed"
  echo "Test order seed $seed (SKARROW_TEST_SEED=$seed repeats it)"
fi
if $xvfb && [ "${CI:-}" = "true" ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"
