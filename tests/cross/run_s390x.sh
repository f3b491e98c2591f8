#!/bin/bash
# The sound loaders' unit tests (WAVE effects, the Ogg music stream, the
# effect voices) built for s390x, a big-endian machine, with Debian's cross
# compiler, and run there under qemu-user. They read the game's own sound
# files, made by the native tree's generator: files written on one machine
# must play the same on the other.
# Installs what is missing first (as root, or with sudo): the s390x
# architecture for dpkg, the cross compiler, qemu-user and the s390x builds
# of GoogleTest, Ogg Vorbis and OpenAL (about 40 packages).
# Usage: bash tests/cross/run_s390x.sh [native build dir, default build]
#   [cross build dir, default build-s390x]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source_dir"
native=${1:-build}
out=${2:-build-s390x}
jobs=$(nproc 2>/dev/null || echo 2)

packages="g++-s390x-linux-gnu qemu-user libc6:s390x libgtest-dev:s390x libvorbis-dev:s390x
    libopenal-dev:s390x"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
        missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing missing packages:$missing"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    dpkg --print-foreign-architectures | grep -qx s390x || $sudo dpkg --add-architecture s390x
    $sudo apt-get update
    # libc6:s390x named alone: apt would not pick the s390x C library for
    # the s390x libraries when the native one is newer than the mirror's.
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

# The native tree's sounds (snd/*.wav, snd/bgm.ogg) and version header.
if [ ! -f "$native/build.ninja" ]; then
    cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$native" -j "$jobs" --target sounds
native=$(cd "$native" && pwd)

# The loaders and what they call: the sound volume, data paths, messages,
# the wave-output layer with its OpenAL, silent and recording backends; the
# tests' sound fixtures and the Ogg writer they encode with.
sources="audio/sound_bank.cpp audio/music_stream.cpp audio/sound_volume.cpp
    platform/files/data_path.cpp platform/files/message_box.cpp platform/files/immediate_write.cpp
    platform/sound/wave_out.cpp platform/sound/wave_out_openal.cpp platform/sound/wave_out_silent.cpp
    platform/sound/wave_out_recording.cpp tests/support/sound_fixtures.cpp tools/ogg_writer.cpp"
tests="wave_loader_test sound_effect_test music_stream_test"
# The tree's own flags. The programs load the s390x libraries from dpkg's
# multiarch folders (/lib/ld64.so.1 and /usr/lib/s390x-linux-gnu); the C++
# library, which the cross compiler keeps in a folder of its own, is linked in.
cxx=(s390x-linux-gnu-g++ -std=c++20 -O2 -Wall -Wextra -ffp-contract=off -fno-fast-math
    -Wno-delete-non-virtual-dtor -I. -I"$native/generated" -Itests)
mkdir -p "$out/obj"
objects=()
for src in $sources; do
    obj="$out/obj/$(tr / _ <<<"${src%.cpp}").o"
    objects+=("$obj")
    "${cxx[@]}" -c "$src" -o "$obj" &
done
wait
for t in $tests; do
    "${cxx[@]}" -O1 -DKESTRO_BUILD_DIR="\"$native\"" -DKESTRO_SOURCE_DIR="\"$source_dir\"" \
        "tests/$t.cpp" "${objects[@]}" -static-libstdc++ -static-libgcc -lgtest_main -lgtest -lopenal -lvorbisenc \
        -lvorbisfile -lvorbis -logg -lpthread -o "$out/$t" &
done
# A compile or link that failed shows as a missing program below.
wait || true

status=0
for t in $tests; do
    echo "== $t: $(file -b "$out/$t" 2>/dev/null | cut -d, -f1-2)"
    if [ ! -x "$out/$t" ]; then
        echo "$t: not built"
        status=1
        continue
    fi
    qemu-s390x "$out/$t" --gtest_brief=1 || status=1
done
[ $status = 0 ] && echo "s390x: the sound loaders' tests passed" || echo "s390x: FAILED"
exit $status
