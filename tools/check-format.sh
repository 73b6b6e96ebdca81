#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The format check of make test: every tracked C++ source as .clang-format wants it.
#   tools/check-format.sh [SOURCE_DIR]          lists the differences, exit 1 if there are any
#   tools/check-format.sh --fix [SOURCE_DIR]    reformats the files that differ
# Exits 77 (a skip for CTest) without clang-format.
set -euo pipefail
fix=false
if [ "${1:-}" = --fix ]; then
  fix=true
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is not installed (tools/install-deps.sh test)" >&2
  exit 77
fi

# The tracked sources; outside a git checkout, every source outside build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "check-format: no sources under $root" >&2; exit 1; }

if $fix; then
  clang-format -i "${files[@]}"
  exit 0
fi
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) && exit 0
echo "$report"
differing=$(grep -oE '^[^: ]+\.(cpp|h):[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
echo "check-format: $(wc -l <<<"$differing") file(s) differ from .clang-format: $(echo $differing)"
echo "check-format: tools/check-format.sh --fix reformats them"
exit 1
