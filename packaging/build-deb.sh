#!/bin/bash
# Builds the Debian package from a copy of the source tree, so neither the
# package's build folder nor debhelper's files ever land in the tree itself.
# Usage: build-deb.sh <source tree> <output folder> [jobs]
# Leaves kestro-blast_<version>_<arch>.deb (with its .buildinfo, .changes and
# debug symbols package) and build.log in the output folder.
set -euo pipefail
src=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
jobs=${3:-$(nproc)}

# The files git knows of, committed or not, without the ignored build trees.
tree="$out/src"
rm -rf "$tree" "$out"/kestro-blast*_*
mkdir -p "$tree"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tree"

# dpkg-buildpackage writes its results into the tree's parent, $out.
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log"
    echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
fi
rm -rf "$tree"
ls "$out"/kestro-blast_*.deb
