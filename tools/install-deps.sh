#!/usr/bin/env bash
# Installs the Debian packages that the firmware and host builds need, and only those missing:
# nlohmann-json for the board files, Boost.Beast for boardsim --web, elfutils' libdw for the
# images' line tables and call frames (--coverage, --profile), node and npm for the page's
# packages, Chromium for its tests, QEMU's ARM system emulator for the differential test of the core,
# sigrok-cli for the tests that decode the value change dump's lines with a logic analyser's decoders.
# With the argument "flash" it also installs the flashing tools lm4flash and OpenOCD; with "format",
# clang-format for tools/check-format.sh; with "debug", gdb-multiarch for make debug and its tests;
# with "fuzz", clang and its libFuzzer runtime for make fuzz; with "bench", bc for make bench's
# figures; with "coverage", lcov (genhtml) and valgrind (callgrind_annotate) for make coverage and
# the tests that read the coverage and profile files back. Several may be given at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib
  libgtest-dev libpng-dev libdw-dev
  libboost-dev nlohmann-json3-dev chromium qemu-system-arm sigrok-cli
)
# The web page's packages come from npm (node's own package manager, or Debian's).
command -v npm >/dev/null || packages+=(nodejs npm)
for set in "$@"; do
  case "$set" in
    flash) packages+=(lm4flash openocd) ;;
    format) packages+=(clang-format) ;;
    debug) packages+=(gdb-multiarch) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(bc) ;;
    coverage) packages+=(lcov valgrind) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
