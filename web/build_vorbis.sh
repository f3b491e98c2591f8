#!/usr/bin/env bash
# Builds libogg, libvorbis and libvorbisfile for WebAssembly from Debian's own
# source packages, with emcc, into <out>/include and <out>/lib.
# Usage: build_vorbis.sh <out>
#
# The sources come from `apt-get source` against the machine's configured
# Debian mirror, through a private deb-src list kept in <out>/apt, so the
# system's apt configuration is left alone. Each library is compiled file by
# file: libogg's own configure step cannot run under emcc (its type-size check
# runs a program), and the one header it would generate is written here.
# A finished build is kept: running this again does nothing.
set -euo pipefail
out=$(realpath -m "$1")
stamp="$out/lib/.built"
[ -f "$stamp" ] && exit 0

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$out"/{apt/lists/partial,apt/cache/archives/partial,src,include/ogg,include/vorbis,lib,obj}

# The configured Debian mirror and release.
mirror=$(sed -n 's/^URIs:[[:space:]]*\(http[^[:space:]]*debian\)\/*$/\1/p' \
  /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb[[:space:]]\+\(http[^[:space:]]*debian\)\/*[[:space:]].*/\1/p' \
  /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || { echo "build_vorbis.sh: no Debian mirror configured" >&2; exit 1; }
. /etc/os-release
echo "deb-src $mirror $VERSION_CODENAME main" >"$out/apt/sources.list"
apt_opts=(-o Dir::Etc::sourcelist="$out/apt/sources.list" -o Dir::Etc::sourceparts=-
  -o Dir::State::Lists="$out/apt/lists" -o Dir::Cache="$out/apt/cache"
  -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update -qq
(cd "$out/src" && apt-get "${apt_opts[@]}" source -qq libogg libvorbis 2>&1 | grep -v -e gpgv -e 'cannot verify' || true)
ogg=$(ls -d "$out"/src/libogg-*/ | head -n 1)
vorbis=$(ls -d "$out"/src/libvorbis-*/ | head -n 1)

# What configure would write for wasm32 (int 32 bits, long long 64).
cat >"$out/include/ogg/config_types.h" <<'H'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
H
cp "$ogg"/include/ogg/ogg.h "$ogg"/include/ogg/os_types.h "$out/include/ogg/"
cp "$vorbis"/include/vorbis/codec.h "$vorbis"/include/vorbis/vorbisfile.h "$out/include/vorbis/"

compile() { # library source...
  local lib=$1 objs=() src obj
  shift
  for src in "$@"; do
    obj="$out/obj/$lib-$(basename "$src" .c).o"
    emcc -O2 -I"$out/include" -I"$vorbis/lib" -c "$src" -o "$obj"
    objs+=("$obj")
  done
  emar rcs "$out/lib/lib$lib.a" "${objs[@]}"
}
compile ogg "$ogg"/src/{framing,bitwise}.c
compile vorbis "$vorbis"/lib/{mdct,smallft,block,envelope,window,lsp,lpc,analysis,synthesis,psy,info,floor1,floor0,res0,mapping0,registry,codebook,sharedbook,lookup,bitrate}.c
compile vorbisfile "$vorbis"/lib/vorbisfile.c
rm -rf "$out/obj"
touch "$stamp"
