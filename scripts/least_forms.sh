#!/usr/bin/env bash
# Lists the least forms: code standing in for a subsystem not built yet, each marked LEAST(<folder>)
# in a comment, with the folder of the subsystem that replaces it. Grouped by that folder; a
# folder name as the first argument lists that folder's only.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
grep -rnE 'LEAST\([a-z_]+\)' src --include='*.h' --include='*.cpp' |
  sed -E 's/^([^:]+):([0-9]+):(.*LEAST\(([a-z_]+)\).*)$/\4\t\1:\2\t\3/' |
  { if [ $# -gt 0 ]; then awk -F'\t' -v f="$1" '$1 == f' ; else cat; fi; } |
  sort -t$'\t' -k1,1 -k2,2V |
  awk -F'\t' '{
    text = $3; sub(/^[ \t]*(\/\/)?[ \t]*/, "", text)
    if ($1 != last) { print $1 ":"; last = $1 }
    printf "   %-48s %s\n", $2, text
  }'
