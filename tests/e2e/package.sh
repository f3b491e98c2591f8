#!/bin/bash
# The installed game: `cmake --install` and the Debian package give the same
# self-contained layout, the desktop entry and metainfo validate, and the
# installed launcher starts the game. Played by an unprivileged user from the
# root-owned game folder, it keeps score.dat in the user's data folder.
# Usage: bash package.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
e2e_require cmake cpack dpkg-deb desktop-file-validate appstreamcli setpriv cmp
[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build"
# The player's user must reach every folder below $work.
chmod 755 "$work"

app_id=org.example.kestro_blast
expected_files() {
    echo bin/kestro-blast
    echo lib/kestro-blast/kestro-blast
    for f in hit.wav shot.wav can.wav brake.wav brake_l.wav dam.wav item.wav bgm.ogg; do
        echo "lib/kestro-blast/snd/$f"
    done
    echo "share/applications/$app_id.desktop"
    for s in 16 32 48 64 128 256; do
        echo "share/icons/hicolor/${s}x$s/apps/kestro-blast.png"
    done
    echo "share/metainfo/$app_id.metainfo.xml"
}
expected_files | sort >"$work/expected"

# Everything but folders below $1, relative to it, sorted.
files_below() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

# Installing writes a manifest into the build folder; keep the user's own.
manifests=(install_manifest.txt install_manifest_game.txt)
for m in "${manifests[@]}"; do
    [ -f "$build/$m" ] && cp -p "$build/$m" "$work/$m.saved"
done
restore_manifests() {
    for m in "${manifests[@]}"; do
        if [ -f "$work/$m.saved" ]; then
            cp -p "$work/$m.saved" "$build/$m"
        else
            rm -f "$build/$m"
        fi
    done
}

# --- cmake --install
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
install_status=$?
restore_manifests
[ "$install_status" = 0 ] || { cat "$work/install.log"; fail "cmake --install failed"; }
files_below "$prefix" >"$work/installed"
diff "$work/expected" "$work/installed" >"$work/diff" ||
    { cat "$work/diff"; fail "cmake --install: unexpected file list"; }
[ "$(readlink "$prefix/bin/kestro-blast")" = ../lib/kestro-blast/kestro-blast ] ||
    fail "bin/kestro-blast is not the relative link to the game"

# --- the Debian package, built outside the build folder
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1
cpack_status=$?
restore_manifests
[ "$cpack_status" = 0 ] || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/deb/kestro-blast_*_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one kestro-blast_<version>_<arch>.deb"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = kestro-blast ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libglut libopenal1 libvorbisfile3 libx11-6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort >"$work/packaged"
diff "$work/expected" "$work/packaged" >"$work/diff" ||
    { cat "$work/diff"; fail "package contents differ from the install"; }

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
usr="$root/usr"
# The same data files (the package's executable is stripped).
for f in $(grep -v kestro-blast/kestro-blast "$work/expected" | grep -v '^bin/'); do
    cmp -s "$prefix/$f" "$usr/$f" || fail "$f differs between install and package"
done

# --- desktop entry and metainfo: no errors; warnings are shown
desktop-file-validate "$usr/share/applications/$app_id.desktop" >"$work/desktop.log" 2>&1 ||
    { cat "$work/desktop.log"; fail "desktop-file-validate"; }
grep -q . "$work/desktop.log" && { echo "desktop-file-validate says:"; cat "$work/desktop.log"; }
appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate"; }
grep -E '^[EW]:' "$work/appstream.log" && echo "(appstreamcli warnings above)"
grep -q '^Exec=kestro-blast$' "$usr/share/applications/$app_id.desktop" || fail "Exec line"

# --- the installed game starts
e2e_start_xvfb
stop_game() {
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
}
# run_installed <launcher> [env or setpriv prefix...]: from an unrelated folder.
run_installed() {
    local launcher=$1
    shift
    : >"$work/out"
    (cd / && exec "$@" "$launcher" >"$work/out" 2>"$work/err") &
    game_pid=$!
    e2e_wait_title
    stop_game
}
scores() { od -An -td4 -v "$1" | xargs; }
game_dir="$usr/lib/kestro-blast"

# cmake --install: the folder is writable, so score.dat lands beside the game.
run_installed "$prefix/bin/kestro-blast" env
[ "$(scores "$prefix/lib/kestro-blast/score.dat" 2>/dev/null)" = "0 0 0 0" ] ||
    fail "the writable install kept no score.dat beside the game"

# The package's game folder belongs to root; its score.dat (put there by the
# administrator) gives a new player's starting scores.
printf '\x10\x27\0\0\x20\x4e\0\0\x30\x75\0\0\x40\x9c\0\0' >"$game_dir/score.dat"
cp "$game_dir/score.dat" "$work/shipped"
[ "$(scores "$work/shipped")" = "10000 20000 30000 40000" ] || fail "fixture scores"
mkdir -p "$work/home" "$work/xdg"
# Root writes anywhere, so as root the player is user 65534; otherwise the
# game folder is made read-only instead.
if [ "$(id -u)" = 0 ]; then
    give() { chown -R 65534:65534 "$@"; }
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups env)
else
    give() { :; }
    as_player=(env)
    chmod 555 "$game_dir"
    trap 'chmod 755 "$game_dir"; e2e_cleanup' EXIT
fi
give "$work/home" "$work/xdg"
listing_before=$(ls -la "$game_dir")

# No XDG_DATA_HOME: ~/.local/share/kestro-blast/ is created for the file.
run_installed "$usr/bin/kestro-blast" "${as_player[@]}" -u XDG_DATA_HOME HOME="$work/home"
user_file="$work/home/.local/share/kestro-blast/score.dat"
[ -f "$user_file" ] || fail "no score.dat in the player's ~/.local/share/kestro-blast"
cmp -s "$user_file" "$work/shipped" || fail "player's file is $(scores "$user_file"), not the starting scores"
[ "$(stat -c %a "$(dirname "$user_file")")" = 700 ] || fail "user data folder is not private"
[ "$(ls -la "$game_dir")" = "$listing_before" ] || fail "the game folder changed"

# XDG_DATA_HOME names the folder; the player's own scores there are read and
# written back (a fresh file by the atomic save, same contents).
mkdir -p "$work/xdg/kestro-blast"
printf '\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0' >"$work/xdg/kestro-blast/score.dat"
give "$work/xdg"
inode=$(stat -c %i "$work/xdg/kestro-blast/score.dat")
run_installed "$usr/bin/kestro-blast" "${as_player[@]}" HOME="$work/home" XDG_DATA_HOME="$work/xdg"
[ "$(scores "$work/xdg/kestro-blast/score.dat")" = "1 2 3 4" ] ||
    fail "XDG file holds $(scores "$work/xdg/kestro-blast/score.dat")"
[ "$(stat -c %i "$work/xdg/kestro-blast/score.dat")" != "$inode" ] || fail "the XDG file was not rewritten"
cmp -s "$user_file" "$work/shipped" || fail "the ~/.local/share file changed"
[ "$(ls -la "$game_dir")" = "$listing_before" ] || fail "the game folder changed"

echo "PASS: install and package hold the same $(grep -c '' "$work/expected") files, $(basename "$deb") depends on: $depends; the installed game starts, a player's scores go to the user data folder"
