#!/usr/bin/env bash
# Configuring the firmware tree a second time, as every `make run` does, gives CMake no variable
# it leaves unused (and so no warning about one), and the tree keeps the cross toolchain.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make -s -C "$source_dir" fw-tree FW="$work/fw" >"$work/first" 2>&1
make -s -C "$source_dir" fw-tree FW="$work/fw" >"$work/second" 2>&1
if grep -q "not used by the project" "$work/first" "$work/second"; then
  cat "$work/second"
  exit 1
fi
grep -q "^CMAKE_TOOLCHAIN_FILE:.*arm-none-eabi.cmake" "$work/fw/CMakeCache.txt" || {
  echo "the tree does not use the cross toolchain"
  exit 1
}
echo "reconfigured without warnings"
