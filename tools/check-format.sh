#!/usr/bin/env bash
# Lists the C++ files that clang-format would change, with the number of lines it would change in
# each, and exits 1 if there are any. Checks the given files, or every tracked .cpp and .h file.
# With --fix it formats those files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = --fix ]; then
  fix=1
  shift
fi

tools/install-deps.sh format
# The style is tuned for clang-format 14; other versions break some lines differently.
clang_format=$(command -v clang-format-14 || command -v clang-format)

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

if [ $fix -eq 1 ]; then
  [ ${#files[@]} -eq 0 ] || "$clang_format" -i "${files[@]}"
  exit 0
fi

unformatted=0
for f in "${files[@]}"; do
  if changes=$("$clang_format" "$f" | diff -U0 "$f" -); then continue; fi
  # Lines of the file that the formatted text drops or replaces (after diff's two header lines).
  changed=$(sed 1,2d <<<"$changes" | grep -c '^-' || true)
  echo "$f: $changed lines to reformat"
  unformatted=$((unformatted + 1))
done
if [ $unformatted -gt 0 ]; then
  echo "$unformatted of ${#files[@]} files are not formatted (tools/check-format.sh --fix FILE... formats them)"
  exit 1
fi
