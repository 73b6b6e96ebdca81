#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the program's SVG icon to the PNG sizes shipped beside it (for desktops and for
# the windows' own icon, which Qt draws without its SVG plugin). Needs rsvg-convert
# (Debian: librsvg2-bin); the build itself only uses the PNG files this writes.
set -euo pipefail
cd "$(dirname "$0")/../quillby/desktop"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" org.corvalen.Quillby.svg -o "icons/org.corvalen.Quillby-$size.png"
done
