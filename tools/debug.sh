#!/usr/bin/env bash
# Debugs a firmware image on the simulated board: boardsim serving GDB, its console on a new
# pseudo-terminal, and gdb-multiarch connected to it with a breakpoint at main.
# Usage: tools/debug.sh BOARDSIM IMAGE.elf   (GDB_PORT picks another port than 3333)
set -euo pipefail
boardsim=$1
image=$2
port=${GDB_PORT:-3333}
log=$(mktemp)

# A session of its own, so that Ctrl-C in GDB reaches GDB (and through it the core) only.
setsid "$boardsim" --gdb "127.0.0.1:$port" --serial pty "$image" </dev/null >"$log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -f "$log"' EXIT

for _ in $(seq 200); do
  grep -q "waiting for GDB" "$log" && break
  kill -0 "$sim" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.05
done
sed -n 's/^boardsim: //p' "$log"
echo "the board's inputs from GDB: monitor press SW1, monitor release SW1, monitor key 2, monitor type \"TEXT\", monitor scene ... (monitor help)"
gdb-multiarch -q -ex "target extended-remote 127.0.0.1:$port" -ex "break main" "$image"
