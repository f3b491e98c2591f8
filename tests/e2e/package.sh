#!/bin/bash
# The Debian package, built by debhelper from the source tarball as
# `make package` builds it: two tarballs of the same tree are the same bytes,
# the package's build replays the golden runs with the package's flags,
# lintian finds no error or warning in the source package or the binary one,
# the executable is fully hardened, the man page, desktop entry and metainfo
# are clean, and `cmake --install` lays out the same files, with a menu
# entry that starts the game by its full path. As root the package is really
# installed: the game started as root and as an unprivileged player writes
# only into their XDG folders, and `apt-get remove --purge` leaves nothing of
# it under /usr. Not root: the package is unpacked and run from there.
# Usage: bash package.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
e2e_require dpkg-buildpackage dpkg-source dpkg-deb lintian hardening-check groff desktop-file-validate \
    appstreamcli setpriv cmake git xprop
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# The player's user must reach every folder below $work.
chmod 755 "$work"

app_id=org.example.kestro_blast
sounds="bgm.ogg brake.wav brake_l.wav can.wav dam.wav hit.wav item.wav shot.wav"
# Every file and link the install lays out below the prefix, sorted.
expected_files() {
    echo games/kestro-blast
    echo lib/games/kestro-blast/installed
    echo lib/games/kestro-blast/kestro-blast
    echo lib/games/kestro-blast/snd
    for f in $sounds; do echo "share/games/kestro-blast/snd/$f"; done
    echo "share/applications/$app_id.desktop"
    for s in 16 32 48 64 128 256; do
        echo "share/icons/hicolor/${s}x$s/apps/kestro-blast.png"
    done
    echo share/man/man6/kestro-blast.6
    echo "share/metainfo/$app_id.metainfo.xml"
}
expected_files | sort >"$work/expected"
# The package adds the compressed man page and its documentation.
{
    expected_files | sed 's|man6/kestro-blast.6$|man6/kestro-blast.6.gz|'
    for f in README.md.gz NEWS.md.gz changelog.gz copyright; do echo "share/doc/kestro-blast/$f"; done
} | sort >"$work/expected_deb"

# Everything but folders below $1, relative to it, sorted.
files_below() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

# --- cmake --install from the build tree lays out the same files
manifest="$build/install_manifest_game.txt"
[ -f "$build/install_manifest.txt" ] && cp -p "$build/install_manifest.txt" "$work/manifest.saved"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
install_status=$?
rm -f "$build/install_manifest.txt" "$manifest"
[ -f "$work/manifest.saved" ] && cp -p "$work/manifest.saved" "$build/install_manifest.txt"
[ "$install_status" = 0 ] || { cat "$work/install.log"; fail "cmake --install failed"; }
files_below "$prefix" >"$work/installed"
diff "$work/expected" "$work/installed" >"$work/diff" ||
    { cat "$work/diff"; fail "cmake --install: unexpected file list"; }
# The menu entry names the launcher below the prefix given to --install (a
# prefix such as ~/.local has its games/ folder on no default PATH).
installed_exec=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")
[ "$installed_exec" = "$prefix/games/kestro-blast" ] ||
    fail "the installed menu entry runs '$installed_exec', not $prefix/games/kestro-blast"

# --- the source tarball: the same bytes however the tree was checked out
# (umask) and whenever it is made; every entry below kestro-blast-<version>/
# with the same time and owner
version=$(sed -n 's/^kestro-blast (\([^)]*\)).*/\1/p;q' "$source_dir/debian/changelog")
dist_name=kestro-blast-$version
bash "$source_dir/packaging/make-dist.sh" "$source_dir" "$work/dist1" >/dev/null ||
    fail "make-dist.sh failed"
sleep 1.1 # a second later: no time of the run may reach the bytes
(umask 077 && cd / && bash "$source_dir/packaging/make-dist.sh" "$source_dir" "$work/dist2") >/dev/null ||
    fail "make-dist.sh failed"
cmp "$work/dist1/$dist_name.tar.gz" "$work/dist2/$dist_name.tar.gz" ||
    fail "two tarballs of the same tree differ"
tar -tvzf "$work/dist1/$dist_name.tar.gz" >"$work/dist.list" || fail "the tarball does not list"
awk '{print $2, $4, $5}' "$work/dist.list" | sort -u >"$work/dist.stamps"
[ "$(wc -l <"$work/dist.stamps")" = 1 ] && grep -q '^0/0 ' "$work/dist.stamps" ||
    { head "$work/dist.stamps"; fail "the tarball's entries differ in owner or time"; }
awk '{print $6}' "$work/dist.list" | grep -v "^$dist_name/" && fail "entries outside $dist_name/"
grep -q " $dist_name/debian/rules\$" "$work/dist.list" || fail "the tarball lacks debian/rules"

# --- the package
bash "$source_dir/packaging/build-deb.sh" "$source_dir" "$work/deb" 2 >"$work/build-deb.out" 2>&1 ||
    { cat "$work/build-deb.out"; fail "the package did not build"; }
[ -f "$work/deb/$dist_name.tar.gz" ] || fail "the package was not built from $dist_name.tar.gz"
debs=("$work"/deb/kestro-blast_*_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one kestro-blast_<version>_<arch>.deb"
deb=${debs[0]}
[ "$(basename "$deb")" = "kestro-blast_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package file $(basename "$deb") for version $version"
log="$work/deb/build.log"
# The package's compiler flags, the project's own among them, built the
# runner whose golden runs passed in the build's test step.
compile=$(grep -m1 -- '-c .*/tools/kestro-sim/' "$log")
for flag in -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -ffp-contract=off -fno-fast-math; do
    grep -q -- " $flag " <<<"$compile" || fail "the runner was built without $flag: $compile"
done
grep -qE 'sim_golden_digests \.+ +Passed' "$log" || fail "the package's build did not pass the golden runs"

[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libglut libopenal1 libvorbisfile3 libx11-6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The game loads SDL only for the pads and plays without it.
grep -q libsdl2 <<<"$depends" && fail "Depends names SDL: $depends"
grep -q '^libsdl2-2.0-0 ' <<<"$(dpkg-deb -f "$deb" Recommends)" ||
    fail "Recommends lacks libsdl2-2.0-0: $(dpkg-deb -f "$deb" Recommends)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort >"$work/packaged"
diff "$work/expected_deb" "$work/packaged" >"$work/diff" ||
    { cat "$work/diff"; fail "unexpected package contents"; }

# --- lintian on the source and the binary package (both listed in the
# .changes): no error, no warning; the other tags are shown
changes=("$work"/deb/kestro-blast_*.changes)
for f in "kestro-blast_$version.dsc" "$(basename "$deb")"; do
    grep -q " $f\$" "${changes[0]}" || fail "the .changes does not list $f"
done
lintian --pedantic -I -E --fail-on error,warning "$work"/deb/kestro-blast_*.changes >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log"
[ "$lintian_status" = 0 ] || fail "lintian found errors or warnings"
grep -qE '^[EW]: ' "$work/lintian.log" && fail "lintian found errors or warnings"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
usr="$root/usr"
hardening-check "$usr/lib/games/kestro-blast/kestro-blast" >"$work/hardening" 2>&1
cat "$work/hardening"
for feature in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
    'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $feature: yes" "$work/hardening" || fail "hardening: $feature"
done
# SDL is loaded when the pads start, never at the game's own start.
readelf -d "$usr/lib/games/kestro-blast/kestro-blast" | grep -qi 'NEEDED.*SDL' &&
    fail "the game links SDL"

# --- man page, desktop entry, metainfo
zcat "$usr/share/man/man6/kestro-blast.6.gz" >"$work/kestro-blast.6"
groff -ww -z -man "$work/kestro-blast.6" >"$work/groff.log" 2>&1 && ! grep -q . "$work/groff.log" ||
    { cat "$work/groff.log"; fail "groff warns about the man page"; }
desktop-file-validate "$usr/share/applications/$app_id.desktop" >"$work/desktop.log" 2>&1 &&
    ! grep -q . "$work/desktop.log" || { cat "$work/desktop.log"; fail "desktop-file-validate"; }
appstreamcli validate --pedantic --no-net "$usr/share/metainfo/$app_id.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo's releases lack $version"

# --- the game installed (as root) or unpacked, started from an unrelated folder
e2e_start_xvfb
# run_installed <launcher> [env or setpriv prefix...]
run_installed() {
    local launcher=$1
    shift
    : >"$work/out"
    (cd / && exec "$@" "$launcher" >"$work/out" 2>"$work/err") &
    game_pid=$!
    e2e_wait_title
    [ -n "$want_class" ] && check_window_class
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
}
# The window's WM_CLASS is the desktop entry's StartupWMClass, so docks and
# task bars match the running game to its menu entry (checked once).
want_class=$(sed -n 's/^StartupWMClass=//p' "$usr/share/applications/$app_id.desktop")
[ -n "$want_class" ] || fail "the desktop entry has no StartupWMClass"
check_window_class() {
    local class="" id
    for _ in $(seq 50); do
        id=$(xdotool search --name '^KESTRO-BLAST$' 2>/dev/null | head -n1)
        [ -n "$id" ] && class=$(xprop -id "$id" WM_CLASS 2>/dev/null)
        [[ "$class" == *\"* ]] && break
        sleep 0.1
    done
    [ "$class" = "WM_CLASS(STRING) = \"$want_class\", \"$want_class\"" ] ||
        fail "window class '$class', the desktop entry says $want_class"
    want_class=""
}
# kestro-blast paths below /usr, sorted (none but the package's own).
ours_below_usr() { find /usr \( -name '*kestro*blast*' -o -name '*kestro_blast*' \) -print | sort; }

# The build tree's install, started as its menu entry says, with a PATH that
# holds none of the prefix's folders.
run_installed "$installed_exec" env PATH=/usr/bin:/bin

mode=unpacked
if e2e_is_root; then
    # Another suite on this machine (a second checkout) may be installing or
    # purging the package right now: one at a time, held until this script ends.
    exec 9>/run/lock/kestro-blast-package-test.lock
    flock -w 600 9 || fail "another package test held the install lock for 10 minutes"
    if dpkg-query -W kestro-blast >/dev/null 2>&1 || [ -n "$(ours_below_usr)" ]; then
        echo "kestro-blast is already installed here: the package is unpacked, not installed"
    else
        mode=installed
    fi
fi
if [ "$mode" = installed ]; then
    purge() { env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y kestro-blast >"$work/purge.log" 2>&1; }
    trap 'purge; e2e_cleanup' EXIT
    env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt-get install"; }
    launcher=/usr/games/kestro-blast
    game_dir=/usr/lib/games/kestro-blast
    dpkg -L kestro-blast | sort >"$work/owned"
else
    launcher=$usr/games/kestro-blast
    game_dir=$usr/lib/games/kestro-blast
fi
[ -x "$launcher" ] || fail "no launcher at $launcher"
listing_before=$(ls -la "$game_dir" "$game_dir/snd/")

# Root (or the user running this) with no XDG_DATA_HOME: even where it may
# write into the game folder, score.dat goes to ~/.local/share/kestro-blast/.
mkdir -p "$work/own-home"
run_installed "$launcher" env -u XDG_DATA_HOME HOME="$work/own-home"
[ "$(e2e_scores "$work/own-home/.local/share/kestro-blast/score.dat")" = "0 0 0 0" ] ||
    fail "$(id -un): ~/.local/share/kestro-blast/score.dat is $(e2e_scores "$work/own-home/.local/share/kestro-blast/score.dat")"
[ "$(ls -la "$game_dir" "$game_dir/snd/")" = "$listing_before" ] || fail "the game folder changed"

# An unprivileged player (as root; else the same user again) with
# XDG_DATA_HOME: the player's own scores there are read and written back.
mkdir -p "$work/player/xdg/kestro-blast" "$work/player/home"
e2e_write_scores "$work/player/xdg/kestro-blast/score.dat" 1 2 3 4
e2e_give_to_player "$work/player"
inode=$(stat -c %i "$work/player/xdg/kestro-blast/score.dat")
run_installed "$launcher" "${e2e_player[@]}" env HOME="$work/player/home" XDG_DATA_HOME="$work/player/xdg"
[ "$(e2e_scores "$work/player/xdg/kestro-blast/score.dat")" = "1 2 3 4" ] ||
    fail "the player's file holds $(e2e_scores "$work/player/xdg/kestro-blast/score.dat")"
[ "$(stat -c %i "$work/player/xdg/kestro-blast/score.dat")" != "$inode" ] || fail "the player's file was not rewritten"
[ "$(ls -la "$game_dir" "$game_dir/snd/")" = "$listing_before" ] || fail "the game folder changed"

if [ "$mode" = installed ]; then
    purge || { cat "$work/purge.log"; fail "apt-get remove --purge"; }
    trap e2e_cleanup EXIT
    dpkg-query -W kestro-blast >/dev/null 2>&1 && fail "still installed after the purge"
    left=$(ours_below_usr)
    [ -z "$left" ] || fail "left under /usr after the purge: $left"
    # Every file and link the package owned is gone (shared folders stay).
    while read -r path; do
        [ -d "$path" ] && [ ! -L "$path" ] && continue
        [ -e "$path" ] || [ -L "$path" ] && fail "left after the purge: $path"
    done <"$work/owned"
fi

echo "PASS: $(basename "$deb") ($mode): lintian without errors or warnings, fully hardened," \
    "the golden runs pass with its flags; root's and the player's scores went to their XDG folders"
