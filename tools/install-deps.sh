#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the benchmarks need; with
# --build-only, those that building, installing and packaging the library and the program
# need (make install, make package).
# Idempotent: asks dpkg first and touches apt only when something is missing.
set -euo pipefail

# Build the library and the program, and run the program on X11 or Wayland.
packages=(
  build-essential cmake pkg-config
  libxml2-dev
  qt6-base-dev
  qt6-tools-dev libqt6opengl6-dev
  qt6-wayland
  fonts-ipafont-gothic
  qt6-translations-l10n
)
case "${1:-}" in
  ""|--build-only) ;;
  *) echo "usage: tools/install-deps.sh [--build-only]" >&2; exit 2;;
esac
if [ "${1:-}" = --build-only ]; then
  # cpack's DEB generator calls dpkg-shlibdeps; file lets CPack strip the binaries.
  packages+=(dpkg-dev file)
else
  packages+=(
    libgtest-dev libgmock-dev
    libbenchmark-dev libboost-dev
    gnuplot-nox
    clang libclang-rt-14-dev
    xvfb xauth
    qt6-tools-dev-tools
    desktop-file-utils appstream
    at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
    doxygen
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 ||
     ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: run as root (or with sudo):" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
