#!/bin/bash
# The source tarball kestro-blast-<version>.tar.gz: the files git knows of,
# committed or not (the ignored build trees left out), below the folder
# kestro-blast-<version>/. The same tree gives the same bytes: names in byte
# order, every time stamp the newest changelog entry's (or SOURCE_DATE_EPOCH),
# owner and group 0, modes from the executable bit alone, gzip without a
# name or time of its own.
# Usage: make-dist.sh <source tree> <output folder>; prints the tarball's path.
set -euo pipefail
src=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

version=$(sed -n 's/^project(kestro_blast VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "make-dist.sh: no version on the project() line" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    # The changelog's trailer line: " -- Name <mail>  Sat, 02 Jan 2027 10:00:00 +0000"
    stamp=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p;T;q' "$src/debian/changelog")
    SOURCE_DATE_EPOCH=$(date -d "$stamp" +%s)
fi
name=kestro-blast-$version
tarball="$out/$name.tar.gz"

# A file listed but gone from the work tree (deleted, not yet committed) is
# left out, as it is from the package's copy.
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done) |
    LC_ALL=C sort -z -u >"$out/.dist-files"
tmp="$tarball.tmp"
(cd "$src" && tar --null -T "$out/.dist-files" --sort=name --format=gnu \
    --transform="s|^|$name/|S" --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode='u+rw,go+r,go-w,a+X' \
    -cf -) | gzip -9 -n >"$tmp"
rm -f "$out/.dist-files"
mv "$tmp" "$tarball"
echo "$tarball"
