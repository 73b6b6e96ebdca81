#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages one or more commands need, and nothing else:
#   tools/install-deps.sh [COMMAND...]     (default: test)
# COMMAND is one of run, test, sanitize, tsan, docs, fuzz, bench, package, install, all;
# --build-only is what install needs. --list prints the packages instead of installing them.
# Idempotent: asks dpkg first and touches apt only when something is missing; when not
# root it prints the apt-get line to run instead.
set -euo pipefail

# Building the library alone (the fuzz, tsan and library-only builds).
library=(build-essential cmake pkg-config libxml2-dev)
# Building the library's Qt parts and the program, and running it on X11 or Wayland.
program=(
  "${library[@]}"
  qt6-base-dev
  qt6-tools-dev libqt6opengl6-dev
  qt6-declarative-dev
  qt6-wayland
  qt6-translations-l10n
  fonts-ipafont-gothic
)
# What the tests need beyond the build: GoogleTest, a virtual display and a window
# manager for the desktop tests, the desktop-file validators, the QML test runner and
# its modules, the accessibility bus with the bindings a test reads it through, and
# clang-format for the format check.
testing=(
  libgtest-dev libgmock-dev
  xvfb xauth openbox x11-utils at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
  desktop-file-utils appstream
  qt6-declarative-dev-tools qml6-module-qttest qml6-module-qtquick
  qml6-module-qtqml qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  clang-format
)

packages_of() {
  case "$1" in
    # Without a display make run plays the screenshot tour on a virtual one; Qt Designer
    # itself is there to put the control on a form.
    run) echo "${program[@]}" xvfb xauth qt6-tools-dev-tools ;;
    test | sanitize) echo "${program[@]}" "${testing[@]}" ;;
    # The library and its tests only.
    tsan) echo "${library[@]}" libgtest-dev libgmock-dev ;;
    docs) echo "${program[@]}" doxygen ;;
    fuzz) echo "${library[@]}" clang libclang-rt-14-dev ;;
    # The Release build has the tests too; gnuplot draws the charts.
    bench) echo "${program[@]}" "${testing[@]}" libbenchmark-dev libboost-dev gnuplot-nox ;;
    install | --build-only) echo "${program[@]}" ;;
    # The build dependencies of debian/control (the build's tests and API reference
    # included), lintian, and the chroot of make package-test.
    package) echo "${program[@]}" debhelper dpkg-dev fakeroot libgtest-dev libgmock-dev doxygen lintian debootstrap \
      qml6-module-qttest qml6-module-qtquick qml6-module-qtqml qml6-module-qtquick-window qml6-module-qtqml-workerscript \
      qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts ;;
    all) for c in run test tsan docs fuzz bench package; do packages_of "$c"; done ;;
    *) return 1 ;;
  esac
}

list=false
commands=()
for arg in "$@"; do
  case "$arg" in
    --list) list=true ;;
    -h | --help)
      echo "usage: tools/install-deps.sh [--list] [run|test|sanitize|tsan|docs|fuzz|bench|package|install|all]..."
      exit 0
      ;;
    *) commands+=("$arg") ;;
  esac
done
[ ${#commands[@]} -gt 0 ] || commands=(test)

packages=()
for c in "${commands[@]}"; do
  if ! set_of=$(packages_of "$c"); then
    echo "install-deps: unknown command '$c' (run, test, sanitize, tsan, docs, fuzz, bench, package, install, all)" >&2
    exit 2
  fi
  read -r -a more <<<"${set_of//$'\n'/ }"
  packages+=("${more[@]}")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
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
    echo "install-deps: ${commands[*]} needs these packages, which are missing: ${missing[*]}" >&2
    echo "install-deps: run as root (or with sudo):" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "  (or: sudo tools/install-deps.sh ${commands[*]})" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
