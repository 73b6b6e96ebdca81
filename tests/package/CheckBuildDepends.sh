#!/bin/sh
# SPDX-License-Identifier: MIT
# Run by CTest: every build dependency debian/control names is in the set that
# `tools/install-deps.sh package` installs, so make package finds them on a fresh machine.
# tests/package/CheckBuildDepends.sh SOURCE_DIR
set -eu
source=${1:?usage: CheckBuildDepends.sh SOURCE_DIR}
set_file=$(mktemp)
trap 'rm -f "$set_file"' EXIT
"$source/tools/install-deps.sh" --list package >"$set_file"
missing=$(sed -n '/^Build-Depends/,/^[A-Z][A-Za-z-]*:/{/^Build-Depends/p;/^ /p}' "$source/debian/control" |
  sed 's/^Build-Depends[-A-Za-z]*://; s/<[^>]*>//g; s/([^)]*)//g' | tr ',' '\n' | tr -d ' ' |
  sed 's/^debhelper-compat$/debhelper/' | grep -v '^$' | while read -r p; do
    grep -qx "$p" "$set_file" || echo "$p"
  done)
if [ -n "$missing" ]; then
  echo "tools/install-deps.sh package lacks build dependencies of debian/control:" $missing >&2
  exit 1
fi
echo "every build dependency of debian/control is in install-deps' package set"
