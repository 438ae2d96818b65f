#!/usr/bin/env bash
# Fails when a C++ file of the project differs from the tree's .clang-format, naming each one.
# Generated files would be listed in GENERATED (none is checked in today).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
GENERATED=()
mapfile -t files < <(find src tests bench app tools \( -name '*.h' -o -name '*.cpp' \) -type f | sort)
check=()
for f in "${files[@]}"; do
  skip=false
  for g in "${GENERATED[@]}"; do [ "$f" = "$g" ] && skip=true; done
  $skip || check+=("$f")
done
if ! out=$(clang-format --dry-run --Werror "${check[@]}" 2>&1); then
  echo "$out" | grep -o '^[^:]*\.\(h\|cpp\)' | sort -u | sed 's/^/check_format: not formatted: /'
  echo "check_format: run clang-format -i on the files above"
  exit 1
fi
