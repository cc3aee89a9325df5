#!/usr/bin/env bash
# Writes a firmware image to the board's flash over its USB debug interface.
# Usage: tools/flash.sh <image.bin>
# Uses lm4flash when installed, OpenOCD otherwise (tools/install-deps.sh flash installs both).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <image.bin>" >&2
  exit 2
fi
image=$1
if [ ! -f "$image" ]; then
  echo "$image: no such image; build it first (make firmware)" >&2
  exit 1
fi

if command -v lm4flash >/dev/null 2>&1; then
  exec lm4flash "$image"
elif command -v openocd >/dev/null 2>&1; then
  # A raw binary carries no addresses: it is the flash contents from address 0.
  exec openocd -f board/ti_ek-tm4c123gxl.cfg -c "program {$image} 0x00000000 verify reset exit"
else
  echo "Neither lm4flash nor openocd is installed; run tools/install-deps.sh flash" >&2
  exit 1
fi
