#!/usr/bin/env bash
# Replays across architectures: the headless runner cross-built for arm64
# (Debian's cross compiler, an arm64 Debian root unpacked by debootstrap as
# its sysroot and its libraries) and run under qemu-user plays the replays
# the native runner recorded from each golden key script and from the
# pilot's aided NORMAL and EASY clears to the same summary line, digest
# included, and records the same files byte for byte; the native runner
# plays those back. On a difference the first traced frame where the two
# runs part is printed.
#
# Usage: bash tests/cross/arm64_replays.sh <native build dir> [work dir]
# (make test-arm64). The work dir (default build-arm64) keeps the root
# (about 600 MB, fetched once from the Debian mirror) and the cross build.
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
native=$(cd "${1:?native build dir}" && pwd)
work=$(mkdir -p "${2:-$src/build-arm64}" && cd "${2:-$src/build-arm64}" && pwd)
sim="$native/kestro-sim"
fail() { echo "FAIL: $*"; exit 1; }
for tool in aarch64-linux-gnu-g++ debootstrap qemu-aarch64 dpkg-deb; do
  command -v "$tool" >/dev/null || fail "missing $tool"
done
[ -x "$sim" ] || fail "no native kestro-sim in $native"

root="$work/root"
if [ ! -f "$root/.unpacked" ]; then
  rm -rf "$root"
  # Only downloaded and unpacked: the root is a sysroot and a library
  # folder for qemu, never booted.
  debootstrap --foreign --arch=arm64 --variant=minbase \
    --include=libgl-dev,libegl-dev,libx11-dev,freeglut3-dev,libvorbis-dev,libopenal-dev,libpng-dev,libsdl2-dev,libgl1-mesa-dri,libegl-mesa0,libgbm1,libglx-mesa0 \
    bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap: see $work/debootstrap.log"
  for deb in "$root"/var/cache/apt/archives/*.deb; do dpkg-deb -x "$deb" "$root" || fail "unpacking $deb"; done
  # Absolute library links point into the host: make them point inside.
  find "$root/usr/lib/aarch64-linux-gnu" "$root/lib" -type l -lname '/*' 2>/dev/null |
    while read -r link; do
      ln -sf "$(realpath -m --relative-to="$(dirname "$link")" "$root$(readlink "$link")")" "$link"
    done
  touch "$root/.unpacked"
fi

cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_SYSROOT $root)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "$root/usr/lib/aarch64-linux-gnu/pkgconfig:$root/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} $root)
EOF
# What the package builds: the game and the runner, no test binaries.
if [ ! -f "$work/build/build.ninja" ]; then
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRO_PACKAGE_BUILD=ON \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" >"$work/configure.log" 2>&1 ||
    fail "configure: see $work/configure.log"
fi
cmake --build "$work/build" -j "${JOBS:-6}" --target kestro-sim >"$work/build.log" 2>&1 ||
  fail "cross build: see $work/build.log"
file "$work/build/kestro-sim" | grep -q 'ARM aarch64' || fail "not an arm64 runner"
# The sounds are data: the native build's.
ln -sfn "$native/snd" "$work/build/snd"
arm() { LP_NUM_THREADS=0 qemu-aarch64 -L "$root" "$work/build/kestro-sim" "$@"; }
x86() { LP_NUM_THREADS=0 "$sim" "$@"; }
files="$work/replays"
rm -rf "$files"
mkdir -p "$files/data"

# first_parting <file>: the first frame where the two runs' traces differ.
first_parting() {
  diff <(x86 --replay "$1" --trace --no-pixels --data "$files/data" 2>/dev/null) \
    <(arm --replay "$1" --trace --no-pixels --data "$files/data" 2>/dev/null) | sed -n '2p;4p'
}

rows=(
  "title|--keys $src/tests/sim/title.keys --frames 400"
  "start|--keys $src/tests/sim/start.keys --frames 900"
  "fight|--keys $src/tests/sim/fight.keys --frames 900"
  "fuel_death|--keys $src/tests/sim/fuel_death.keys --frames 20000 --until title"
  "pilot_normal|--pilot normal --invulnerable --until title"
  "pilot_easy|--pilot easy --invulnerable --until title"
)
status=0
for row in "${rows[@]}"; do
  IFS='|' read -r name args <<<"$row"
  recorded=$(x86 $args --no-pixels --record "$files/$name.replay" --data "$files/data" 2>/dev/null |
    grep '^summary ') || fail "$name: the native runner failed"
  played=$(arm --replay "$files/$name.replay" --no-pixels --data "$files/data" 2>/dev/null | grep '^summary ')
  if [ "$played" != "$recorded" ]; then
    echo "FAIL $name: recorded on x86-64 '$recorded', played on arm64 '$played'"
    echo "  the runs part at: $(first_parting "$files/$name.replay")"
    status=1
    continue
  fi
  arm $args --no-pixels --record "$files/$name-arm64.replay" --data "$files/data" >/dev/null 2>&1 ||
    { echo "FAIL $name: the arm64 runner failed to record"; status=1; continue; }
  cmp -s "$files/$name.replay" "$files/$name-arm64.replay" ||
    { echo "FAIL $name: arm64 recorded another file"; status=1; continue; }
  back=$(x86 --replay "$files/$name-arm64.replay" --no-pixels --data "$files/data" 2>/dev/null | grep '^summary ')
  [ "$back" = "$recorded" ] || { echo "FAIL $name: arm64's file played on x86-64: '$back'"; status=1; continue; }
  echo "ok $name: $recorded"
done
[ $status = 0 ] && echo "PASS: every replay plays the same on x86-64 and arm64, both ways"
exit $status
