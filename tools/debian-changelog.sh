#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CHANGELOG.md is the project's one history; debian/changelog, which dpkg-buildpackage
# reads, is written from it: one entry per "## <version> — <YYYY-MM-DD>" section, newest
# first, its "### <part>" headings as items and their bullets below them, wrapped to fit
# 80 columns. The maintainer is the one debian/control names.
#
# tools/debian-changelog.sh                    rewrites debian/changelog
# tools/debian-changelog.sh --check [VERSION]  fails, showing the difference, when
#     debian/changelog is not what CHANGELOG.md gives, or its newest entry is not VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=write
case "${1:-}" in
  "") ;;
  --check) mode=check; expected_version=${2:-};;
  *) echo "usage: tools/debian-changelog.sh [--check [VERSION]]" >&2; exit 2;;
esac

maintainer=$(sed -n 's/^Maintainer: *//p' "$root/debian/control")
if [ -z "$maintainer" ]; then
  echo "debian-changelog: debian/control names no Maintainer" >&2
  exit 1
fi

# The entries with their dates as YYYY-MM-DD; the dates are written out below. A section
# without a date ("## Unreleased (1.1.0)") below a dated one takes the date of the release
# before it, the earliest it can have had.
entries=$(LC_ALL=C.UTF-8 awk -v maintainer="$maintainer" '
  function wrap(text, first, rest,    n, words, i, line, out) {
    n = split(text, words, /[ \t]+/)
    line = first; out = ""
    for (i = 1; i <= n; i++) {
      if (words[i] == "") continue
      if (line != first && line != rest && length(line) + 1 + length(words[i]) > 79) {
        out = out line "\n"; line = rest
      }
      line = (line == first || line == rest) ? line words[i] : line " " words[i]
    }
    return out line "\n"
  }
  function flush() {
    if (item != "") body = body wrap(item, level ? "    - " : "  * ", level ? "      " : "    ")
    item = ""
  }
  function close_entry() {
    flush()
    if (n > 0 && body == "") { print "CHANGELOG.md: version " versions[n] " lists no change" > "/dev/stderr"; failed = 1; exit 1 }
    if (n > 0) bodies[n] = body
    body = ""; level = 0
  }
  /^## / {
    close_entry()
    if (match($0, /[0-9]+\.[0-9]+\.[0-9]+/) == 0) {
      print "CHANGELOG.md: no version in: " $0 > "/dev/stderr"; failed = 1; exit 1
    }
    versions[++n] = substr($0, RSTART, RLENGTH)
    dates[n] = match($0, /[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]/) ? substr($0, RSTART, RLENGTH) : ""
    paragraph = 0
    next
  }
  n == 0 { next }
  /^### / { flush(); level = 0; item = substr($0, 5) ":"; flush(); level = 1; paragraph = 0; next }
  /^- / { flush(); item = substr($0, 3); paragraph = 1; next }
  /^[ \t]*$/ { paragraph = 0; next }
  /^[ \t]/ { item = item " " $0; next }
  { if (!paragraph) { flush(); paragraph = 1; item = $0 } else item = item " " $0 }
  END {
    if (failed) exit 1
    close_entry()
    for (i = 1; i <= n; i++) {
      date = dates[i]
      if (i == 1 && date == "") { print "CHANGELOG.md: the newest version, " versions[1] ", has no date" > "/dev/stderr"; exit 1 }
      for (j = i + 1; date == "" && j <= n; j++) date = dates[j]
      if (date == "") { print "CHANGELOG.md: version " versions[i] " has no date" > "/dev/stderr"; exit 1 }
      printf "%scorvalen (%s) unstable; urgency=medium\n\n%s\n -- %s  @%s@\n", (i > 1 ? "\n" : ""), versions[i], bodies[i], maintainer, date
    }
  }
' "$root/CHANGELOG.md")

for day in $(grep -o '@[0-9-]*@$' <<<"$entries" | sort -u | tr -d @); do
  entries=${entries//@$day@/$(LC_ALL=C date -u -R -d "$day")}
done

target="$root/debian/changelog"
if [ "$mode" = write ]; then
  printf '%s\n' "$entries" >"$target"
  exit 0
fi

if ! diff -u "$target" <(printf '%s\n' "$entries") >&2; then
  echo "debian-changelog: debian/changelog is not what CHANGELOG.md gives;" \
       "run tools/debian-changelog.sh" >&2
  exit 1
fi
newest=$(sed -n '1s/^corvalen (\([^)]*\)).*/\1/p' "$target")
if [ -n "${expected_version:-}" ] && [ "$newest" != "$expected_version" ]; then
  echo "debian-changelog: the newest entry is $newest, the project's version $expected_version;" \
       "CHANGELOG.md needs a section for $expected_version" >&2
  exit 1
fi
