#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the API reference: stages the development files of a built tree (exactly the headers
# an install puts under include/) and runs Doxygen on them; any warning, such as a public
# member without a contract comment, fails. Exits 77 (a skip for CTest) without doxygen.
# tools/make-docs.sh BUILD_DIR OUT_DIR   (the reference lands in OUT_DIR/html/index.html)
set -euo pipefail
build=${1:?usage: tools/make-docs.sh BUILD_DIR OUT_DIR}
out=${2:?usage: tools/make-docs.sh BUILD_DIR OUT_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)

if ! command -v doxygen >/dev/null 2>&1; then
  echo "make-docs: doxygen is not installed (apt-get install doxygen)" >&2
  exit 77
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/stage" "$out/html"
for component in development widgets-development qml-development; do
  cmake --install "$build" --component "$component" --prefix "$out/stage" >/dev/null
done

version=$(awk '/#define CORVALEN_VERSION_(MAJOR|MINOR|PATCH) /{printf "%s%s", sep, $3; sep="."}' \
  "$out/stage/include/corvalen/Version.h")

log="$out/doxygen.log"
rc=0
CORVALEN_DOCS_INPUT="$out/stage/include" CORVALEN_DOCS_OUTPUT="$out" \
  CORVALEN_DOCS_VERSION="$version" CORVALEN_DOCS_MAINPAGE="$root/docs/reference.md" \
  doxygen "$root/docs/Doxyfile" >"$log" 2>&1 || rc=$?
if [ "$rc" -ne 0 ] || grep -q 'warning:\|error:' "$log"; then
  cat "$log" >&2
  echo "make-docs: doxygen reported $(grep -c 'warning:\|error:' "$log") problem(s)" >&2
  exit 1
fi
echo "API reference of Corvalen $version: $out/html/index.html"
