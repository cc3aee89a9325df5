#!/usr/bin/env bash
# The speed probes (sim/bench/probes) side by side: each image as a whole process on the user
# build's boardsim and on Debian's qemu-system-arm (mps2-an386, a Cortex-M4, in its
# deterministic mode -icount), one core each. Prints each one's instructions (as boardsim
# counts them), both wall times, both rates and boardsim's time over QEMU's. For the SysTick
# probe the instruction counts differ a little: QEMU's SysTick runs from its own clock.
# Each time is the best of BENCH_RUNS runs (default 3): the least disturbed by the rest of the
# machine.
# Usage: tools/bench.sh FIRMWARE_DIR BOARDSIM
set -euo pipefail
cd "$(dirname "$0")/.."
fw=$1
boardsim=$2
# 2^5 ns an instruction: QEMU's 25 MHz SysTick then comes about every 120 instructions too.
icount_shift=5
state=$(mktemp)
trap 'rm -f "$state"' EXIT

runs=${BENCH_RUNS:-3}

seconds() { # command... : the shortest wall time of the command in seconds, of $runs runs
  local start end time best=
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    time=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$time < $best" | bc -l)" = 1 ]; then best=$time; fi
  done
  echo "$best"
}

printf '%-12s %13s %10s %10s %12s %12s %8s\n' probe instructions boardsim qemu "boardsim M/s" "qemu M/s" ratio
for probe in sort memcpy recursion fp_loop crc plain_loop systick; do
  image=$fw/probe_$probe.elf
  ours=$(seconds taskset -c 0 "$boardsim" --semihosting --for 1000s --state "$state" "$image")
  count=$(grep -o '"instructions":[0-9]*' "$state" | grep -o '[0-9]*$')
  theirs=$(seconds taskset -c 0 qemu-system-arm -M mps2-an386 -nographic -semihosting -icount shift=$icount_shift \
    -kernel "$image")
  printf '%-12s %13d %9.3fs %9.3fs %12.1f %12.1f %8.2f\n' "$probe" "$count" "$ours" "$theirs" \
    "$(echo "$count / $ours / 1000000" | bc -l)" "$(echo "$count / $theirs / 1000000" | bc -l)" \
    "$(echo "$ours / $theirs" | bc -l)"
done
