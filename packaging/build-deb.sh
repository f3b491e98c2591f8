#!/bin/bash
# Builds the Debian source and binary packages from the source tarball
# (make-dist.sh), unpacked into the output folder, so neither the package's
# build folder nor debhelper's files ever land in the tree itself, and the
# tarball is shown to build.
# Usage: build-deb.sh <source tree> <output folder> [jobs]
# Leaves kestro-blast-<version>.tar.gz, the source package (.dsc, .tar.xz),
# kestro-blast_<version>_<arch>.deb with its debug symbols package, the
# .buildinfo and .changes, and build.log in the output folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
jobs=${3:-$(nproc)}

rm -rf "$out"/kestro-blast-* "$out"/kestro-blast*_* "$out/src"
tarball=$(bash "$here/make-dist.sh" "$src" "$out")
tar -xzf "$tarball" -C "$out"
tree=${tarball%.tar.gz}

# dpkg-buildpackage writes its results into the tree's parent, $out.
if ! (cd "$tree" && dpkg-buildpackage -us -uc -j"$jobs") >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log"
    echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
fi
rm -rf "$tree"
ls "$out"/kestro-blast_*.deb
