#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages installed as users install them, in a bare Debian 12 chroot made by
# debootstrap; run as root (make package-test). Exits 77, a skip, where no chroot can be
# made (not root, no debootstrap, no Debian archive).
#
# tools/package-test.sh PACKAGES WORK
#   PACKAGES  the folder make package filled (its .deb files)
#   WORK      a folder of its own: the cached base system and the chroot
#   PREVIOUS  (environment) a folder with the packages of the previous release: they are
#             installed first, upgraded to these with apt, and purged
#   JOBS      (environment) the parallelism of the build in the chroot (default: nproc)
#
# 0. From the source package, apt-get build-dep and dpkg-buildpackage build every binary
#    package.
# 1. apt install ./libcorvalen-widgets-dev_*.deb alone (the other packages from a local
#    repository, as from a PPA) brings exactly what the table below says; consumers of
#    the CMake package and of pkg-config build and run against it.
# 2. quillby starts on Xvfb from its menu entry.
# 3. The Designer plugin's package makes Designer load the plugin from Qt's plugin folder,
#    and QUiLoader lists the control.
# 4. With the QML module's packages, `import Corvalen` needs no import path, and a C++
#    program links the module's library through the Qml component.
# 5. Purging everything installed leaves no file behind; with PREVIOUS, the same after an
#    upgrade from the previous release.
set -euo pipefail
packages=$(cd "${1:?usage: tools/package-test.sh PACKAGES WORK}" && pwd)
work=${2:?usage: tools/package-test.sh PACKAGES WORK}
root_dir=$(cd "$(dirname "$0")/.." && pwd)

skip() { echo "package-test: skipped: $*"; exit 77; }
fail() { echo "package-test: FAILED: $*" >&2; exit 1; }
step() { echo "package-test: $*"; }

[ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
command -v dpkg-scanpackages >/dev/null || skip "dpkg-scanpackages (dpkg-dev) is not installed"
ls "$packages"/libcorvalen-widgets-dev_*.deb >/dev/null 2>&1 || fail "no packages in $packages"

# package | files it must hold | packages it must bring with it (apt install of it alone)
table="
libcorvalen1                 | usr/lib/*/libcorvalen.so.1                                      | libxml2
libcorvalen-dev              | usr/include/corvalen/sync/SyncControl.h usr/lib/*/libcorvalen.so usr/lib/*/pkgconfig/corvalen.pc usr/lib/*/cmake/Corvalen/CorvalenConfig.cmake usr/lib/*/cmake/Corvalen/CorvalenTargets.cmake | libcorvalen1
libcorvalen-widgets1         | usr/lib/*/libcorvalen-widgets.so.1                              | libcorvalen1 libqt6widgets6
libcorvalen-widgets-dev      | usr/include/corvalen/widgets/SyncControlWidget.h usr/lib/*/libcorvalen-widgets.so usr/lib/*/pkgconfig/corvalen-widgets.pc usr/lib/*/cmake/Corvalen/CorvalenWidgetsTargets.cmake | libcorvalen-dev libcorvalen-widgets1 libcorvalen1 qt6-base-dev
libcorvalen-widgets-designer | usr/lib/*/qt6/plugins/designer/libcorvalen-widgets-designer.so | libcorvalen-widgets1 libqt6designer6
libcorvalen-qml1             | usr/lib/*/libcorvalen-qml.so.1                                  | libcorvalen1 libqt6qml6
qml6-module-corvalen         | usr/lib/*/qt6/qml/Corvalen/qmldir usr/lib/*/qt6/qml/Corvalen/libcorvalen-qmlplugin.so | libcorvalen-qml1
libcorvalen-qml-dev          | usr/include/corvalen/qml/SyncControl.h usr/lib/*/libcorvalen-qml.so usr/lib/*/cmake/Corvalen/CorvalenQmlTargets.cmake | libcorvalen-dev libcorvalen-qml1 qt6-declarative-dev
corvalen-doc                 | usr/share/doc/corvalen-doc/html/index.html usr/share/doc-base/corvalen-doc.corvalen |
quillby                      | usr/bin/quillby usr/share/applications/org.corvalen.Quillby.desktop usr/share/metainfo/org.corvalen.Quillby.metainfo.xml usr/share/icons/hicolor/scalable/apps/org.corvalen.Quillby.svg usr/share/man/man1/quillby.1.gz | libcorvalen1 fonts-ipafont-gothic qt6-translations-l10n
"
# Files no package may hold: the CPack packages of 1.1 put them where they no longer belong.
not_in="
libcorvalen-dev         | usr/include/corvalen/widgets usr/lib/*/pkgconfig/corvalen-widgets.pc usr/lib/*/cmake/Corvalen/CorvalenWidgetsTargets.cmake
libcorvalen-widgets1    | usr/lib/*/qt6/plugins/designer
"

mkdir -p "$work"
work=$(cd "$work" && pwd)
base="$work/bookworm-minbase.tar"
root="$work/root"

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT

# The base system, made once and kept: debootstrap's default mirror, Debian 12.
if [ ! -f "$base" ]; then
  step "debootstrap --variant=minbase bookworm (once; kept in $base)"
  rm -rf "$work/base"
  if ! debootstrap --variant=minbase bookworm "$work/base" >"$work/debootstrap.log" 2>&1; then
    tail -5 "$work/debootstrap.log" >&2
    rm -rf "$work/base"
    skip "debootstrap could not make a Debian 12 system (see $work/debootstrap.log)"
  fi
  tar -C "$work/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/base"
fi

rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service starts inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
for dir in dev dev/pts dev/shm; do
  mount --bind "/$dir" "$root/$dir"
  mounted+=("$root/$dir")
done
# The downloaded packages are kept for the next run.
mkdir -p "$work/archives/partial"
mount --bind "$work/archives" "$root/var/cache/apt/archives"
mounted+=("$root/var/cache/apt/archives")

# Every command runs in a PID namespace of its own: whatever it started ends with it.
# in_chroot [--net] SCRIPT; --net: in a network namespace of its own too, so that the X
# servers it starts share no socket name with the host's.
in_chroot() {
  local net=()
  if [ "$1" = --net ]; then net=(--net); shift; fi
  unshare --pid --fork --kill-child "${net[@]}" --mount-proc="$root/proc" chroot "$root" \
    /usr/bin/env -i PATH=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$1"
}
# with-x COMMAND...: runs COMMAND on a virtual display of its own.
cat >"$root/usr/local/bin/with-x" <<'EOF'
#!/bin/sh
set -eu
rm -f /tmp/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>/tmp/display 2>/tmp/xvfb.log &
for i in $(seq 100); do [ -s /tmp/display ] && break; sleep 0.1; done
[ -s /tmp/display ] || { cat /tmp/xvfb.log >&2; exit 1; }
DISPLAY=:$(cat /tmp/display) "$@"
EOF
chmod 755 "$root/usr/local/bin/with-x"
apt_get() { in_chroot "apt-get -q -y -o Dpkg::Use-Pty=0 --no-install-recommends $*"; }

# A local repository of the new packages, as a PPA would give them.
mkdir -p "$root/srv/new"
cp "$packages"/*.deb "$root/srv/new/"
rm -f "$root"/srv/new/*-dbgsym_*.deb
(cd "$root/srv/new" && dpkg-scanpackages -m . /dev/null 2>/dev/null >Packages)
echo "deb [trusted=yes] file:/srv/new ./" >"$root/etc/apt/sources.list.d/corvalen.list"
apt_get update >"$work/apt.log" 2>&1 || { tail -5 "$work/apt.log"; skip "apt-get update in the chroot failed"; }

# The file system outside the package manager's own books and caches.
snapshot() {
  in_chroot 'find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run \
    -o -path /root -o -path /srv -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg \
    -o -path /var/log -o -path /var/tmp -o -path /etc/apt/sources.list.d \) -prune -o -print' | sort
}
snapshot >"$work/before.txt"

installed() { in_chroot "dpkg-query -W -f='\${db:Status-Abbrev} \${Package}\n'" | awk '$1 == "ii" {print $2}' | sort; }
installed_before=$(installed)
version_of() { in_chroot "dpkg-query -W -f='\${Version}' $1" 2>/dev/null || true; }

# Checks the table's row of every package that is installed: its files and what it brought.
check_table() {
  local now name files deps file dep
  now=$(installed)
  while IFS='|' read -r name files deps; do
    name=$(echo "$name" | xargs)
    [ -n "$name" ] || continue
    grep -qx "$name" <<<"$now" || continue
    for file in $files; do
      in_chroot "dpkg -L $name | grep -qx \"/$(echo "$file" | sed 's/\*/[^\/]*/g')\"" ||
        fail "$name does not hold /$file"
    done
    for dep in $deps; do grep -qx "$dep" <<<"$now" || fail "$name did not bring $dep"; done
  done <<<"$table"
  while IFS='|' read -r name files; do
    name=$(echo "$name" | xargs)
    [ -n "$name" ] || continue
    grep -qx "$name" <<<"$now" || continue
    for file in $files; do
      if in_chroot "dpkg -L $name | grep -q \"^/$(echo "$file" | sed 's/\*/[^\/]*/g')\""; then
        fail "$name holds /$file"
      fi
    done
  done <<<"$not_in"
}

# Purges every package installed since the snapshot and compares the file system with it.
purge_all_and_compare() {
  local what=$1 added
  added=$(comm -13 <(echo "$installed_before") <(installed))
  apt_get purge $added >>"$work/apt.log" 2>&1 || fail "purge failed (see $work/apt.log)"
  # Configuration files of packages removed on the way (an upgrade's) go too.
  in_chroot 'dpkg -l | awk "\$1 == \"rc\" {print \$2}" | xargs -r dpkg --purge' >>"$work/apt.log" 2>&1 ||
    fail "purging removed packages failed"
  snapshot >"$work/after.txt"
  if ! diff -u "$work/before.txt" "$work/after.txt" >"$work/left.diff"; then
    cat "$work/left.diff" >&2
    fail "purging everything after $what left files behind (or took some away)"
  fi
  step "purged after $what: no file left behind"
}

copy_consumers() {
  rm -rf "$root/tmp/consumers"
  mkdir -p "$root/tmp/consumers"
  cp -r "$root_dir/tests/package/consumer" "$root_dir/tests/package/consumer-widgets" \
    "$root_dir/tests/package/consumer-qml" "$root/tmp/consumers/"
}

# start_from_menu [PROGRAM]: starts quillby from its menu entry on Xvfb (or PROGRAM itself)
# and waits for its list screen.
start_from_menu() {
  apt_get install xvfb x11-utils libglib2.0-bin >>"$work/apt.log" 2>&1 || fail "installing Xvfb failed"
  in_chroot --net "program=${1:-}"'
cat >/tmp/start.sh <<"EOF"
set -eu
if [ -n "${1:-}" ]; then "$1" & else gio launch /usr/share/applications/org.corvalen.Quillby.desktop; fi
for i in $(seq 100); do
  if xwininfo -root -tree | grep -q "\"一覧画面\": (\"quillby\""; then
    xwininfo -root -tree | grep "一覧画面"
    exit 0
  fi
  sleep 0.1
done
xwininfo -root -tree
exit 1
EOF
with-x sh /tmp/start.sh "$program"
'
}

# 0. The source package builds every binary package in the bare system, with the build
#    dependencies that apt-get build-dep installs.
dsc=$(ls "$packages"/corvalen_*.dsc 2>/dev/null | head -1)
if [ -n "$dsc" ]; then
  step "dpkg-source -x $(basename "$dsc"); apt-get build-dep; dpkg-buildpackage -us -uc"
  mkdir -p "$root/tmp/build"
  cp "$dsc" "$packages"/corvalen_*.tar.* "$root/tmp/build/"
  apt_get install dpkg-dev >>"$work/apt.log" 2>&1 || fail "installing dpkg-dev failed"
  in_chroot "cd /tmp/build && dpkg-source -x $(basename "$dsc") source >/dev/null" ||
    fail "the source package does not unpack"
  apt_get build-dep ./tmp/build/source >>"$work/apt.log" 2>&1 || fail "apt-get build-dep failed"
  in_chroot "cd /tmp/build/source && DEB_BUILD_OPTIONS=parallel=${JOBS:-$(nproc)} dpkg-buildpackage -us -uc" \
    >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; fail "dpkg-buildpackage failed (see $work/build.log)"; }
  built=$(cd "$root/tmp/build" && ls ./*.deb | sed 's|.*/||' | sort)
  expected=$(cd "$packages" && ls ./*.deb | sed 's|.*/||' | sort)
  [ "$built" = "$expected" ] || fail "the chroot built $(echo $built), make package $(echo $expected)"
  rm -rf "$root/tmp/build"
  purge_all_and_compare "the build"
fi

# 1. A widget consumer.
step "apt install ./libcorvalen-widgets-dev_*.deb"
apt_get install ./srv/new/libcorvalen-widgets-dev_*.deb >>"$work/apt.log" 2>&1 ||
  fail "installing libcorvalen-widgets-dev failed (see $work/apt.log)"
now=$(installed)
for unwanted in libcorvalen-widgets-designer quillby corvalen-doc; do
  if grep -qx "$unwanted" <<<"$now"; then fail "libcorvalen-widgets-dev brought $unwanted"; fi
done
check_table
# What any C++ developer has; nothing of Corvalen's or Qt's.
apt_get install g++ make cmake pkg-config >>"$work/apt.log" 2>&1 || fail "installing the compiler failed"
copy_consumers
in_chroot '
  cd /tmp/consumers
  cmake -S consumer -B build/cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/cmake >/dev/null
  build/cmake/consumer | tee /tmp/cmake.out
  grep -q "verdict=1 collect=seen wrapped=<id>1</id>" /tmp/cmake.out
  cmake -S consumer-widgets -B build/widgets -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/widgets >/dev/null
  QT_QPA_PLATFORM=offscreen build/widgets/consumer | tee /tmp/widgets.out
  grep -q "verdict=1 collect=seen visible=0" /tmp/widgets.out
  # A system install: nothing for pkg-config to add but the library itself.
  test "$(pkg-config --cflags corvalen | xargs)" = ""
  test "$(pkg-config --libs corvalen | xargs)" = "-lcorvalen"
  g++ -std=c++20 consumer/main.cpp $(pkg-config --cflags --libs corvalen) -o build/pc
  build/pc | grep -q "verdict=1 collect=seen wrapped=<id>1</id>"
  g++ -std=c++20 consumer-widgets/main.cpp $(pkg-config --cflags --libs corvalen-widgets) -o build/pc-widgets
  QT_QPA_PLATFORM=offscreen build/pc-widgets | grep -q "verdict=1 collect=seen visible=0"
' || fail "a consumer of libcorvalen-widgets-dev did not build or run"
step "the CMake and pkg-config consumers built and ran"

# 2. The program from its menu entry.
step "apt install ./quillby_*.deb; started on Xvfb from its menu entry"
apt_get install ./srv/new/quillby_*.deb >>"$work/apt.log" 2>&1 || fail "installing quillby failed"
check_table
start_from_menu || fail "the menu entry did not open the list screen"
step "the menu entry opened the list screen"

# 3. Designer.
step "apt install ./libcorvalen-widgets-designer_*.deb designer-qt6"
# Qt's UiTools for CMake need the OpenGL widgets' development files, which qt6-tools-dev
# only recommends.
apt_get install ./srv/new/libcorvalen-widgets-designer_*.deb designer-qt6 qt6-tools-dev \
  libqt6opengl6-dev >>"$work/apt.log" 2>&1 || fail "installing the Designer plugin failed"
check_table
copy_consumers
in_chroot --net '
  plugin=$(dpkg -L libcorvalen-widgets-designer | grep "/designer/libcorvalen-widgets-designer.so$")
  QT_DEBUG_PLUGINS=1 with-x timeout 10 /usr/lib/qt6/bin/designer >/tmp/designer.log 2>&1 || true
  grep -q "\"$plugin\" loaded library" /tmp/designer.log || { cat /tmp/designer.log; exit 1; }
  cd /tmp/consumers
  cmake -S consumer-widgets -B build/uiloader -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/uiloader >/dev/null
  QT_QPA_PLATFORM=offscreen build/uiloader/consumer | tee /tmp/uiloader.out
  grep -q "plugin=1" /tmp/uiloader.out
' || fail "Designer or QUiLoader did not find the plugin"
step "Designer loaded the plugin from Qt's plugin folder; QUiLoader lists the control"
# 4. The QML module from Qt's import folder, and its library for a C++ program.
step "apt install ./qml6-module-corvalen_*.deb ./libcorvalen-qml-dev_*.deb"
apt_get install ./srv/new/qml6-module-corvalen_*.deb ./srv/new/libcorvalen-qml-dev_*.deb \
  >>"$work/apt.log" 2>&1 || fail "installing the QML module failed"
check_table
copy_consumers
in_chroot '
  cd /tmp/consumers
  cmake -S consumer-qml -B build/qml -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/qml >/dev/null
  QT_QPA_PLATFORM=offscreen build/qml/consumer-import | tee /tmp/qml.out
  grep -qx "qml=seen" /tmp/qml.out
  QT_QPA_PLATFORM=offscreen build/qml/consumer | grep -q "qml=seen type=1 verdict=1 collect=cpp"
' || fail "import Corvalen or the Qml component did not work"
step "import Corvalen found the module in Qt's import folder; the Qml component linked"
apt_get install ./srv/new/corvalen-doc_*.deb >>"$work/apt.log" 2>&1 || fail "installing corvalen-doc failed"
check_table
purge_all_and_compare install

# 5. Upgrades from the previous release: with apt from a repository of the new packages
#    (the upgrade keeps what was installed), and with apt install ./*.deb straight over it
#    (files that moved to other packages change hands).
if [ -n "${PREVIOUS:-}" ]; then
  mkdir -p "$root/srv/old"
  cp "$PREVIOUS"/*.deb "$root/srv/old/"
  rm -f "$root"/srv/old/*-dbgsym_*.deb
  old=$(cd "$root/srv/old" && ls ./*.deb | sed 's|^\./|./srv/old/|' | tr '\n' ' ')
  for how in dist-upgrade "install ./*.deb"; do
    step "apt install the previous release ($(cd "$root/srv/old" && ls | tr '\n' ' ')), then apt $how"
    apt_get install $old >>"$work/apt.log" 2>&1 || fail "installing the previous packages failed"
    before_upgrade=$(installed | grep -E '^(libcorvalen|corvalen-doc$|quillby$)')
    if [ "$how" = dist-upgrade ]; then
      apt_get dist-upgrade >>"$work/apt.log" 2>&1 || fail "the upgrade failed (see $work/apt.log)"
    else
      apt_get install ./srv/new/*.deb >>"$work/apt.log" 2>&1 ||
        fail "installing every new package over the previous ones failed (see $work/apt.log)"
    fi
    for p in $before_upgrade $(installed | grep -E '^(libcorvalen|corvalen-doc$|quillby$)'); do
      [ "$(version_of "$p")" = "$(dpkg-deb -f "$(ls "$root"/srv/new/"${p}"_*.deb)" Version)" ] ||
        fail "$p is at '$(version_of "$p")' after apt $how"
    done
    check_table
    if [ "$how" = dist-upgrade ]; then
      # A program built on the previous release runs on the new library (the previous
      # packages pin each other's version, so apt never mixes them: the binary is unpacked
      # by hand).
      dpkg-deb -x "$(ls "$PREVIOUS"/quillby_*.deb)" "$root/tmp/previous"
      start_from_menu /tmp/previous/usr/bin/quillby ||
        fail "the previous release's quillby does not start on the new libcorvalen1"
      rm -rf "$root/tmp/previous"
      step "the previous release's quillby started on the new libcorvalen1"
    fi
    purge_all_and_compare "apt $how"
  done
else
  step "no PREVIOUS folder of the previous release's packages: the upgrade was not tried"
fi
echo "package-test: passed"
