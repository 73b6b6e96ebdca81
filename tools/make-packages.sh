#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the source package and every binary package with dpkg-buildpackage, then checks
# them with lintian; any error, warning or pedantic tag without an override fails.
# dpkg-buildpackage writes its results beside the tree it builds, so it builds a copy of
# the clone's files (tracked ones and new ones not ignored) inside OUT, and everything it
# makes ends up in OUT.
# tools/make-packages.sh OUT [JOBS]
set -euo pipefail
out=${1:?usage: tools/make-packages.sh OUT [JOBS]}
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
rm -rf "$out"
tree="$out/corvalen-$version"
mkdir -p "$tree"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A file deleted but not yet committed is listed and missing: it is left out.
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$tree"
else
  tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi

(cd "$tree" && dpkg-buildpackage -us -uc -j"$jobs")
rm -rf "$tree"

changes=$(ls "$out"/corvalen_"$version"_*.changes)
lintian --pedantic --display-info --tag-display-limit=0 --fail-on error,warning,pedantic \
  "$changes"
echo "packages of Corvalen $version:"
ls "$out"
