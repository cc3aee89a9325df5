#!/usr/bin/env bash
# Runs each fuzz target of the fuzz tree for a fixed time from its seed corpus in
# tests/fuzz/corpus/<target>/; what it learns stays in the tree's own corpus folders. A crash
# fails the run, its input left in <tree>/crashes/ to be kept as a case of the corpus.
# Usage: tools/fuzz.sh TREE SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$1
seconds=$2
status=0
mkdir -p "$tree/crashes"
for program in "$tree"/tests/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  corpus=$tree/corpus/$target
  log=$tree/$target.log
  mkdir -p "$corpus"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$tree/crashes/$target-" "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${seconds} s, no crash"
  else
    echo "fuzz $target: FAILED (log $log)"
    tail -40 "$log"
    status=1
  fi
done
exit $status
