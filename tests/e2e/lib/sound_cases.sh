# Shared by bad_sounds.sh and bad_wavs.sh: runs a table of damaged sound
# folders through the real game. Source it after session.sh, then fill the
# array cases with rows "name|set-up run in snd/|expected standard error" and
# call run_sound_cases. Expected lines are separated by ";" and use <snd> for
# the sound folder's full path, as the game reports it.
e2e_require python3 setpriv
e2e_scratch_home
e2e_start_xvfb
# The game runs as an unprivileged player when we are root, so that a file's
# mode binds it; the player must reach the game's copies.
chmod 755 "$work"
player_home="$work/player_home"
# The runtime folder keeps the sound server client's files out of /tmp.
mkdir -p "$player_home" && mkdir -p -m 700 "$player_home/run"
e2e_give_to_player "$player_home"
player_env=(env HOME="$player_home" XDG_DATA_HOME="$player_home/.local/share"
    XDG_CACHE_HOME="$player_home/.cache" XDG_CONFIG_HOME="$player_home/.config"
    XDG_RUNTIME_DIR="$player_home/run")

cannot_open="WAVEファイルを開けません"
not_wave="WAVEファイルを指定してください"
not_pcm="PCM形式のWAVEファイルを指定してください"
unsupported="非対応のWAVEファイルです"
effects="hit shot can brake brake_l dam item"

# wav_edit <file> <python statements on the bytearray b>: rewrites the file.
wav_edit() {
    python3 - "$1" "$2" <<'PY' || fail "wav_edit $1: $2"
import struct, sys
path, code = sys.argv[1], sys.argv[2]
b = bytearray(open(path, 'rb').read())
def le32(v): return struct.pack('<I', v)
exec(code)
open(path, 'wb').write(b)
PY
}

# Each case: start, SPACE, fire for a while, wait until the report counts
# playing time, ESC back to the title, a fresh ESC to quit.
run_sound_cases() {
    local row name setup expected dir snd i=0
    for row in "${cases[@]}"; do
        IFS='|' read -r name setup expected <<<"$row"
        i=$((i + 1))
        dir="$work/case$i"
        e2e_prepare "$dir"
        (cd "$dir/snd" && eval "$setup") || fail "$name: set-up failed"
        e2e_give_to_player "$dir"
        snd="$(cd "$dir" && pwd -P)/snd"
        : >"$work/expected"
        if [ -n "$expected" ]; then
            tr ';' '\n' <<<"${expected%;}" | sed "s|<snd>|$snd|" >"$work/expected"
        fi

        e2e_start "$dir" "${e2e_player[@]}" "${player_env[@]}"
        e2e_find_window
        e2e_wait_title
        xdotool windowfocus --sync "$window" 2>/dev/null || fail "$name: cannot focus the window"
        e2e_play_run "$name" z # shots sound their effects; the music is refilled every frame
        e2e_leave_run "$name"
        e2e_quit "$name"
        diff "$work/expected" "$work/err" >"$work/diff" ||
            fail "$name: standard error differs (< expected, > got): $(cat "$work/diff")"
        printf '%-36s %s\n' "$name" "$(wc -l <"$work/err") message(s)"
    done
}
