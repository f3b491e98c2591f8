#!/usr/bin/env bash
# Whole-run checks on kestro-sim. Usage: sim_check.sh <check> <kestro-sim> <this folder>
set -u
check=$1 sim=$2 here=$3
work=$(mktemp -d /tmp/kestro-sim-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
summary() { grep '^summary ' <<<"$1" | tail -n 1; }
# The summary line of a kestro-sim run; a run that ends badly says how on
# standard error (a run killed by a signal prints nothing of its own).
run_summary() {
  local out status
  out=$("$sim" "$@")
  status=$?
  [ "$status" = 0 ] || { echo "kestro-sim $* exited with status $status" >&2; return 1; }
  summary "$out"
}

# Golden digests of short scripted runs. A change that alters one of these
# changes what the game does: say why in the commit that updates it.
golden=(
  "title|--keys $here/title.keys --frames 400|summary state=Title phase=0 difficulty=2 allyLost=0 score=0 frames=301 digest=26a2450248875a63"
  "start|--keys $here/start.keys --frames 900|summary state=Playing phase=3 difficulty=2 allyLost=0 score=600 frames=900 digest=00dd902a5524d2c0"
  "fight|--keys $here/fight.keys --frames 900|summary state=Playing phase=3 difficulty=2 allyLost=0 score=1130 frames=900 digest=178c72352b3769d0"
  "fuel_death|--keys $here/fuel_death.keys --frames 20000 --until title|summary state=Title phase=1 difficulty=0 allyLost=0 score=0 frames=5961 digest=b62c10a357412fb3"
)

# SHA-256 of frames written as PNG files, from the golden runs and from a
# pilot run with explosions on the screen (frame 745): a change that only
# makes drawing cheaper must leave every pixel as it was. Drawn by Mesa's
# llvmpipe and written by libpng as on Debian 12.
shots=(
  "title|--keys $here/title.keys --frames 301|2:a322ea0c8872932c0c136082bf03bdc40801984c999d2f3027c6decc4e970947 150:7d9ed3267f90e90166ae33e374eea696f1f67563a8723b2f82706053fe97815b 300:09f49ac10d19911c97fccf114b0e4e293e6e18bcf6fed2c26b77bc59c74e8267"
  "start|--keys $here/start.keys --frames 900|120:d11c8dcd6a60b3db91a762f8e1a573f9a2cac97aabe83ed93a2c87d083b519fc 450:6674ae50b4056e883804c06edb29a7e7b3b2731c303ea9a0424eb0c8028e09dc 900:d1947e1086a42eb92ec9cb4a2ca0c00aaa342def15ef6ac5ed224cf8d4fcf23a"
  "fight|--keys $here/fight.keys --frames 900|100:ef791558a97114c45ec3930e086a0a4d7406b283b870efba400629001747f8e7 300:4b2320e4bfd23b402fd05100fb9c21552e6b064f337917943329e5bcf11e6bf6 600:e24e3d04b5c39b4c0cb44fc6a7331f499242492f248f6764aca6eb3feb657fc3 900:a3f7f2670e0bfdf4959d4a9d626ad755e9ae26c65a52771a709a3d222b87c15e"
  "pilot|--pilot normal --frames 1010|745:1d448787c36fad3a2f295ee9041ec9fb9e80279edfa6c0661685684b0bccae97 1010:c70ffe20cb9b2598fbee0c31cceee2f6004530d4a26c05a9483bceeb816d2901"
)

# check_shots <rasteriser threads> <row names...>: every listed frame of those
# rows as its hash says.
check_shots() {
  local threads=$1 row name args expected e frame hash
  shift
  for row in "${shots[@]}"; do
    IFS='|' read -r name args expected <<<"$row"
    [[ " $* " == *" $name "* ]] || continue
    local shot_args=()
    for e in $expected; do shot_args+=(--shot "${e%%:*}:$work/$name-${e%%:*}.png"); done
    LP_NUM_THREADS=$threads "$sim" $args --data "$work" "${shot_args[@]}" >/dev/null ||
      fail "$name: kestro-sim exited with $?"
    for e in $expected; do
      frame=${e%%:*}
      hash=$(sha256sum <"$work/$name-$frame.png" | cut -d' ' -f1)
      [ "$hash" = "${e#*:}" ] || fail "$name: frame $frame drew differently ($threads rasteriser threads): $hash"
    done
    echo "ok $name, $threads rasteriser thread(s)"
  done
}

# The phases seen in a trace, each once, in order of first appearance.
phases() { sed -n 's/.* phase=\([0-9]*\).*/\1/p' <<<"$1" | uniq | tr '\n' ' ' | sed 's/ $//'; }

# score.dat as four little-endian int32 values.
scores() { od -An -t d4 -v "$1" | tr -s ' ' | sed 's/^ //;s/ $//'; }

pilot_run() { # difficulty ally expected-phases slot
  local data="$work/data" out s phase_list
  mkdir -p "$data"
  out=$("$sim" --pilot "$1" --ally "$2" --frames 60000 --until title --trace --no-pixels --data "$data" "${@:5}") ||
    fail "kestro-sim exited with $?"
  s=$(summary "$out")
  echo "$s"
  grep -q ' state=GameClear ' <<<"$out" || fail "the pilot never reached GameClear: $(tail -n 3 <<<"$out")"
  grep -q ' state=GameOver ' <<<"$out" && fail "the pilot was shot down on the way"
  phase_list=$(phases "$out")
  [ "$phase_list" = "$3" ] || fail "phases went '$phase_list', expected '$3'"
  [ "$(field state "$s")" = Title ] || fail "the result screen did not return to the title"
  local score; score=$(field score "$s")
  local slots=($(scores "$data/score.dat"))
  [ "${slots[$4]}" = "$score" ] || fail "slot $4 of score.dat holds '${slots[$4]}', the run scored $score"
  for i in 0 1 2 3; do
    [ "$i" = "$4" ] || [ "${slots[$i]}" = 0 ] || fail "slot $i changed to ${slots[$i]}"
  done
}

case $check in
golden_digests)
  for row in "${golden[@]}"; do
    IFS='|' read -r name args expected <<<"$row"
    s=$(run_summary $args --data "$work")
    [ "$s" = "$expected" ] || fail "$name: got '$s', expected '$expected'"
    echo "ok $name"
  done
  # The long runs below check the game, not the picture, without rasterising:
  # that must not change a run.
  IFS='|' read -r name args expected <<<"${golden[2]}"
  s=$(run_summary $args --no-pixels --data "$work")
  [ "$s" = "$expected" ] || fail "$name with --no-pixels: got '$s', expected '$expected'"
  echo "ok $name with --no-pixels"
  ;;
frames_unchanged)
  check_shots "${LP_NUM_THREADS:-0}" title start fight pilot
  # The game picks its own thread count: the pixels must not depend on it.
  check_shots 2 pilot
  ;;
same_run_same_digests)
  a=$("$sim" --pilot normal --frames 3000 --trace --no-pixels --data "$work/a")
  b=$("$sim" --pilot normal --frames 3000 --trace --no-pixels --data "$work/b")
  [ "$(grep -c '^frame=' <<<"$a")" = 3000 ] || fail "expected 3000 trace lines"
  [ "$a" = "$b" ] || fail "two identical runs differ: $(diff <(echo "$a") <(echo "$b") | head -n 4)"
  echo "ok $(summary "$a")"
  ;;
screenshots_change_nothing)
  plain=$(run_summary --keys "$here/fight.keys" --frames 600 --data "$work/a")
  shots=$(run_summary --keys "$here/fight.keys" --frames 600 --data "$work/b" \
    --shot 1:"$work/1.png" --shot 300:"$work/300.png")
  [ "$plain" = "$shots" ] || fail "screenshots changed the run: '$plain' vs '$shots'"
  for f in 1 300; do
    [ "$(head -c 8 "$work/$f.png" | od -An -t x1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
      fail "$f.png is not a PNG"
  done
  echo "ok $plain"
  ;;
picture_sizes)
  # At 640 x 480 these frames are the very pictures the game has always drawn
  # (PNG bytes pinned); at other sizes the same frame is letterboxed and
  # scaled, and the run itself does not change.
  run=(--keys "$here/fight.keys" --frames 600)
  "$sim" "${run[@]}" --data "$work/a" --shot 100:"$work/100.png" --shot 400:"$work/400.png" \
    --shot 600:"$work/600.png" >/dev/null || fail "640x480: kestro-sim exited with $?"
  pinned=("100|ef791558a97114c45ec3930e086a0a4d7406b283b870efba400629001747f8e7"
    "600|e24e3d04b5c39b4c0cb44fc6a7331f499242492f248f6764aca6eb3feb657fc3")
  for row in "${pinned[@]}"; do
    IFS='|' read -r frame digest <<<"$row"
    got=$(sha256sum "$work/$frame.png" | cut -d' ' -f1)
    [ "$got" = "$digest" ] || fail "frame $frame at 640x480 changed: sha256 $got"
  done
  echo "ok 640x480 frames 100 and 600 as pinned"
  # The larger pictures stop at the frame they are checked on.
  short=(--keys "$here/fight.keys" --frames 400)
  small=$(run_summary "${short[@]}" --no-pixels --data "$work/b")
  for size in "1280x960 native" "1920x1080 native" "1920x1080 1" "1280x960 1"; do
    read -r wh scale <<<"$size"
    s=$(run_summary "${short[@]}" --data "$work/$wh-$scale" --size "$wh" --render-scale "$scale" \
      --shot 400:"$work/$wh-$scale.png")
    [ "$s" = "$small" ] || fail "$wh: the run changed: '$s' vs '$small'"
    case $wh in
    1280x960) python3 "$here/picture_check.py" scaled "$work/400.png" "$work/$wh-$scale.png" ||
      fail "$wh, render scale $scale: the HUD is not at twice its place" ;;
    1920x1080) bar=$(python3 "$here/picture_check.py" bars "$work/$wh-$scale.png") ||
      fail "$wh, render scale $scale: $bar"
      echo "$bar"
      grep -q 'bars of 240 pixels' <<<"$bar" || fail "$wh: $bar" ;;
    esac
    echo "ok $wh render scale $scale"
  done
  ;;
key_script_errors)
  printf '10 down space\n12 sideways space\n' >"$work/bad.keys"
  err=$("$sim" --keys "$work/bad.keys" 2>&1 >/dev/null)
  [ $? -eq 2 ] || fail "a bad script must exit with 2"
  grep -q 'line 2' <<<"$err" || fail "the error must name line 2: $err"
  "$sim" --frames 5 --until nowhere >/dev/null 2>&1 && fail "--until nowhere must be refused"
  echo ok
  ;;
# A paused span leaves no trace in the run: the fight paused for 300 frames
# in the middle (keys held through the pause), every later event 300 frames
# later, ends with the fight's own digest. The same fight on the pad's
# buttons instead of the keys is the same run too.
pause_and_pad_replays)
  awk '/^[0-9]/ && $1 >= 400 { $1 += 300 } { print }
       END { print "400 down pause"; print "401 up pause"; print "700 down pause"; print "701 up pause" }' \
    "$here/fight.keys" >"$work/paused.keys"
  sed -E 's/ space$/ pad_start/; s/ right$/ pad_right/; s/ z$/ pad_a/; s/ up$/ pad_up/; s/ x$/ pad_x/' \
    "$here/fight.keys" >"$work/pad.keys"
  grep -q 'pad_start' "$work/pad.keys" || fail "the pad script has no pad buttons"
  plain=$(run_summary --keys "$here/fight.keys" --frames 900 --data "$work/a")
  paused=$(run_summary --keys "$work/paused.keys" --frames 1200 --data "$work/b" \
    --shot 550:"$work/paused.png")
  pad=$(run_summary --keys "$work/pad.keys" --frames 900 --data "$work/c")
  [ "$(field score "$plain")" -gt 0 ] || fail "the fight scored nothing: $plain"
  [ "${paused% frames=*}" = "${plain% frames=*}" ] || fail "paused run: '$paused', fight: '$plain'"
  [ "$(field digest "$paused")" = "$(field digest "$plain")" ] || fail "paused run: '$paused', fight: '$plain'"
  [ "$pad" = "$plain" ] || fail "pad run: '$pad', keyboard run: '$plain'"
  echo "ok $plain"
  ;;
# A run depends on its keys alone: pauses (right after hits, while the view
# shakes, and elsewhere; later events shifted by each pause's length) and
# frames the machine did not draw leave every run with its unpaused, fully
# drawn digest. Rows: script|frames (of the run without pauses)|pauses as
# frame:length in the unpaused run's frames.
pauses_and_skipped_draws)
  rows=(
    "fight|2400|1455:120 1980:45"
    "fight|2400|100:30 1460:2 1770:200"
    "fuel_death|6000|5420:60"
    "start|900|11:20 450:90"
  )
  # with_pauses <script> <pauses>: the script with each pause's P press and
  # release, every event from a pause's frame on later by the pauses so far.
  with_pauses() {
    awk -v pauses="$2" '
      BEGIN { n = split(pauses, list, " ")
              for (i = 1; i <= n; i++) { split(list[i], p, ":"); at[i] = p[1]; len[i] = p[2] } }
      /^[0-9]/ { shift = 0; for (i = 1; i <= n; i++) if ($1 >= at[i]) shift += len[i]
                 $1 += shift; print; next }
      END { before = 0
            for (i = 1; i <= n; i++) {
              start = at[i] + before; stop = start + len[i]
              print start " down pause"; print start + 1 " up pause"
              print stop " down pause"; print stop + 1 " up pause"
              before += len[i] } }' "$1"
  }
  for row in "${rows[@]}"; do
    IFS='|' read -r name frames pauses <<<"$row"
    plain=$(run_summary --keys "$here/$name.keys" --frames "$frames" --until title --no-pixels --data "$work/p")
    paused_frames=$frames
    for p in $pauses; do paused_frames=$((paused_frames + ${p#*:})); done
    with_pauses "$here/$name.keys" "$pauses" >"$work/$name-paused.keys"
    paused=$(run_summary --keys "$work/$name-paused.keys" --frames "$paused_frames" --until title \
      --no-pixels --data "$work/q")
    [ "${paused% frames=*}" = "${plain% frames=*}" ] && [ "${paused#* digest=}" = "${plain#* digest=}" ] ||
      fail "$name paused at $pauses: '$paused', unpaused: '$plain'"
    echo "ok $name paused at $pauses: $plain"
  done
  # Hits at 1450 and after: the view shakes while most frames go undrawn.
  plain=$(run_summary --keys "$here/fight.keys" --frames 2400 --no-pixels --data "$work/p")
  for every in 2 7; do
    s=$(run_summary --keys "$here/fight.keys" --frames 2400 --no-pixels --draw-every $every --data "$work/q")
    [ "$s" = "$plain" ] || fail "one draw in $every: '$s', every draw: '$plain'"
    echo "ok one draw in $every: $s"
  done
  ;;
# A replay recorded from each golden run plays back to the golden summary
# line, digest included; so does the run kept beside score.dat.
replays_of_golden_runs)
  for row in "${golden[@]}"; do
    IFS='|' read -r name args expected <<<"$row"
    mkdir -p "$work/$name"
    s=$(run_summary $args --no-pixels --record "$work/$name.replay" --data "$work/$name")
    [ "$s" = "$expected" ] || fail "$name recording: got '$s', expected '$expected'"
    s=$(run_summary --replay "$work/$name.replay" --no-pixels --data "$work/$name-watch")
    [ "$s" = "$expected" ] || fail "$name replayed: got '$s', expected '$expected'"
    echo "ok $name: $(stat -c %s "$work/$name.replay") bytes"
  done
  # fuel_death's run ends on its result screen: it is kept, and its own
  # replay (from the update that started it) ends as the run did.
  IFS='|' read -r name args expected <<<"${golden[3]}"
  kept=$(run_summary --replay "$work/fuel_death/last-run.replay" --no-pixels --data "$work/k") ||
    fail "the kept run does not play back"
  [ "${kept% frames=*}" = "${expected% frames=*}" ] || fail "kept run: '$kept', run: '$expected'"
  ls "$work"/*-watch | grep -q replay && fail "watching a replay kept one"
  echo "ok kept run: $kept"
  ;;
# The pilot's clears, recorded and replayed, and the run the game kept.
replays_of_pilot_clears)
  for d in normal easy; do
    mkdir -p "$work/$d"
    s=$(run_summary --pilot $d --invulnerable --until title --no-pixels --record "$work/$d.replay" \
      --data "$work/$d")
    grep -q ' state=Title ' <<<"$s" || fail "the $d pilot did not finish its run: $s"
    r=$(run_summary --replay "$work/$d.replay" --no-pixels --data "$work/$d-watch")
    [ "$r" = "$s" ] || fail "$d replayed: '$r', recorded: '$s'"
    k=$(run_summary --replay "$work/$d/best-$d.replay" --no-pixels --data "$work/$d-watch")
    [ "$(field score "$k")" = "$(field score "$s")" ] || fail "$d kept best: '$k', run: '$s'"
    echo "ok $d: $s; kept $(stat -c %s "$work/$d/best-$d.replay") bytes"
  done
  ;;
# Three EASY runs into one folder: shot down, cleared (a new best), shot
# down again (not one): the best file holds the clear, the last-run file the
# third run.
replay_keeping)
  data="$work/data"
  mkdir -p "$data"
  score_of() { od -An -t d4 -j 64 -N 4 "$1" | tr -d ' '; }
  digest_of() { od -An -t x8 -j 80 -N 8 "$1" | tr -d ' '; }
  declare -a scores
  n=0
  for aid in "" --invulnerable ""; do
    n=$((n + 1))
    s=$(run_summary --pilot easy $aid --until title --no-pixels --data "$data")
    scores[$n]=$(field score "$s")
    [ "$(score_of "$data/last-run.replay")" = "${scores[$n]}" ] || fail "run $n: last-run.replay holds $(score_of "$data/last-run.replay"), the run scored ${scores[$n]}"
    [ $n = 2 ] && { cp "$data/last-run.replay" "$work/second.replay"; }
    echo "run $n$aid: $s"
  done
  [ "${scores[2]}" -gt "${scores[1]}" ] && [ "${scores[3]}" -lt "${scores[2]}" ] ||
    fail "the runs scored ${scores[*]}: the second must be the best"
  cmp -s "$data/best-easy.replay" "$work/second.replay" || fail "best-easy.replay is not the second run"
  [ "$(digest_of "$data/last-run.replay")" != "$(digest_of "$data/best-easy.replay")" ] ||
    fail "the last run's file is the best one"
  left=$(ls "$data" | grep replay | tr '\n' ' ')
  [ "$left" = "best-easy.replay last-run.replay " ] || fail "the folder holds: $left"
  r=$(run_summary --replay "$data/best-easy.replay" --no-pixels --data "$work/w")
  [ "$(field score "$r")" = "${scores[2]}" ] || fail "the best replay scored: $r"
  echo "ok best ${scores[2]}, last ${scores[3]}"
  ;;
# Runs abandoned with ESC are saved nowhere: only the last-run file, of the
# third run.
replay_abandoned_run)
  mkdir -p "$work/data"
  run_summary --keys "$here/restarts.keys" --frames 1500 --no-pixels --data "$work/data" >/dev/null ||
    fail "kestro-sim failed"
  left=$(ls "$work/data" | grep replay | tr '\n' ' ')
  [ "$left" = "last-run.replay " ] || fail "the folder holds: $left"
  [ "$(od -An -t d4 -j 68 -N 4 "$work/data/last-run.replay" | tr -d ' ')" = -1 ] ||
    fail "an abandoned run has a score slot"
  r=$(run_summary --replay "$work/data/last-run.replay" --no-pixels --data "$work/w") ||
    fail "the last run does not play back"
  echo "ok $r"
  ;;
# Files the runner (and the game) refuse: one line naming the file and the
# fault, status 2; a file whose keys were changed plays to another digest:
# status 1 and a line saying so.
replay_bad_files)
  mkdir -p "$work/d"
  run_summary --keys "$here/fight.keys" --frames 300 --no-pixels --record "$work/good.replay" \
    --data "$work/d" >/dev/null || fail "cannot record"
  size=$(stat -c %s "$work/good.replay")
  # poke FILE OFFSET HEX-BYTES
  poke() { printf "$(sed 's/\(..\)/\\x\1/g' <<<"$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
  bad() { cp "$work/good.replay" "$work/$1.replay"; }
  bad truncated; head -c 50 "$work/good.replay" >"$work/truncated.replay"
  bad magic; poke "$work/magic.replay" 0 4b4250
  bad future; poke "$work/future.replay" 4 02
  bad length; head -c $((size - 1)) "$work/good.replay" >"$work/length.replay"
  bad keybit; poke "$work/keybit.replay" 89 08
  bad version; poke "$work/version.replay" 8 39392e39
  printf 'not a replay at all\n' >"$work/text.replay"
  rows=(
    "truncated|truncated: 50 bytes, a replay's header alone is 88"
    "magic|not a replay"
    "future|format version 2, newer than the version 1 this game reads"
    "length|bytes of key words, the file holds"
    "keybit|a key word with bits no action has (0x08"
    "version|recorded by version 99.9"
    "text|not a replay"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r name message <<<"$row"
    err=$("$sim" --replay "$work/$name.replay" --no-pixels --data "$work/d" 2>&1 >/dev/null)
    status=$?
    [ $status = 2 ] || fail "$name: status $status, expected 2"
    line=$(grep -F "$work/$name.replay" <<<"$err")
    [ "$(wc -l <<<"$line")" = 1 ] && grep -qF "$message" <<<"$line" ||
      fail "$name: expected one line naming the file with '$message', got: $err"
    echo "ok $name: $line"
  done
  # UP held for the nine updates after the start where no key was: the run
  # flies elsewhere.
  cp "$work/good.replay" "$work/changed.replay"
  poke "$work/changed.replay" 91 02
  err=$("$sim" --replay "$work/changed.replay" --no-pixels --data "$work/d" 2>&1 >/dev/null)
  [ $? = 1 ] || fail "a changed replay must end with status 1: $err"
  grep -q "changed.replay: the run came out differently" <<<"$err" || fail "no message: $err"
  echo "ok changed keys: $(grep 'came out' <<<"$err")"
  ;;
# The pilot flies well enough to clear every wave, but the fortress's guns
# still shoot it down: these runs take the hit-point aid (--invulnerable).
pilot_clears_easy) pilot_run easy keep "0 1 2 3 4 5 6 7 8 9 10" 0 --invulnerable ;;
pilot_clears_normal) pilot_run normal keep "0 1 2 3 4 5 6 7 8 9 10 11 12" 2 --invulnerable ;;
pilot_clears_with_ally_lost) pilot_run easy lose "0 1 2 3 4 5 6 7 8 9 10" 1 --invulnerable ;;
no_pixels_no_workers)
  # Mesa's rasteriser workers name themselves llvmpipe-<n> as they start.
  # With one, the driver can free a frame's fence while that worker still
  # holds its mutex: a --no-pixels run and a drawn run of the game's own
  # 640 x 480 must start none. A drawn 1920 x 1080 run, with no
  # LP_NUM_THREADS either, starts the large window's workers (three, or two
  # on fewer than three cores), so the check sees them. One frame each: the
  # drawn run frees no fence while its workers run. The leak checker cannot
  # run under strace.
  names() { # label, runner options...
    local label=$1
    shift
    env -u LP_NUM_THREADS ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      strace -f -qq -e trace=prctl -o "$work/$label.log" "$sim" "$@" --data "$work" >/dev/null ||
      fail "$label: kestro-sim exited with $?"
    grep -o '"llvmpipe-[0-9]*"' "$work/$label.log" | tr -d '"' | sort | tr '\n' ' '
  }
  none=$(names no-pixels --no-pixels --frames 1)
  [ -z "$none" ] || fail "a --no-pixels run started rasteriser workers: $none"
  small=$(names drawn --frames 1)
  [ -z "$small" ] || fail "a drawn 640 x 480 run started rasteriser workers: $small"
  large=$(names large --size 1920x1080 --frames 1)
  [ "$(nproc)" -ge 3 ] && want="llvmpipe-0 llvmpipe-1 llvmpipe-2 " || want="llvmpipe-0 llvmpipe-1 "
  [ "$large" = "$want" ] || fail "a drawn 1920 x 1080 run started '$large', not '$want'"
  echo "ok: --no-pixels and 640 x 480 start no worker, 1920 x 1080 $large"
  ;;
# Three runs back to back from the cycle's run 1: NORMAL with the ally lost
# (shot down), NORMAL with the ally kept (aided, clears), EASY with the ally
# lost (shot down). Under the sanitizers leak checking is on, so a leak or an
# error fails the run itself.
soak_three_runs)
  data="$work/data"
  mkdir -p "$data"
  out=$("$sim" --pilot cycle --cycle-from 1 --games 3 --no-pixels --data "$data" 2>"$work/err") ||
    fail "kestro-sim exited with $?: $(grep -m 3 -E 'Sanitizer|runtime error' "$work/err")"
  grep -qE 'Sanitizer|runtime error' "$work/err" && fail "sanitizer report: $(head -n 5 "$work/err")"
  echo "$out"
  runs=$(grep '^game ' <<<"$out" | sed -E 's/.* n=([0-9]+) difficulty=([0-9]) allyLost=([01]) aided=([01]) end=([A-Za-z]+) .*/\1 \2 \3 \4 \5/')
  expected=$'1 1 1 0 GameOver\n2 1 0 1 GameClear\n3 2 1 0 GameOver'
  [ "$runs" = "$expected" ] || fail "runs went '$runs', expected '$expected'"
  s=$(summary "$out")
  [ "$(field state "$s")" = Title ] || fail "the last run did not return to the title"
  # Every run was saved in its own slot on the way back to the title, and the
  # frames of the runs and the title before the first one add up.
  mapfile -t lines < <(grep '^game ' <<<"$out")
  slots=($(scores "$data/score.dat"))
  want=(0 "$(field score "${lines[2]}")" "$(field score "${lines[1]}")" "$(field score "${lines[0]}")")
  [ "${slots[*]}" = "${want[*]}" ] || fail "score.dat holds '${slots[*]}', the runs scored '${want[*]}'"
  total=0
  for l in "${lines[@]}"; do
    f=$(field frames "$l")
    [ "$f" -gt 301 ] || fail "a run of $f frames cannot include its result screen"
    total=$((total + f))
  done
  lead=$(($(field frames "$s") - total))
  [ "$lead" -ge 2 ] && [ "$lead" -le 10 ] || fail "$lead frames outside the runs: they were not back to back"
  ;;
# A whole pilot run on the sound device in real time (about three minutes),
# captured through OpenAL Soft's wave writer: music, shots and explosions
# together never reach full scale.
pilot_sound_capture)
  mkdir -p "$work/xdg"
  printf '[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\ndither=false\noutput-limiter=false\n[wave]\nfile=%s\n' \
    "$work/run.wav" >"$work/capture.conf"
  out=$(XDG_CONFIG_HOME="$work/xdg" ALSOFT_CONF="$work/capture.conf" "$sim" --pilot easy \
    --invulnerable --until title --sound --no-pixels --data "$work") || fail "kestro-sim exited with $?"
  s=$(summary "$out")
  echo "$s"
  [ "$(field state "$s")" = Title ] || fail "the run did not end back at the title"
  python3 - "$here/../e2e/lib" "$work/run.wav" <<'PY' || fail "the capture: see above"
import sys
sys.path.insert(0, sys.argv[1])
import wave_stats as w
rate, channels, values = w.load(sys.argv[2])
seconds = len(values) / channels / rate
print(w.describe('whole run, %.1f s' % seconds, values))
assert seconds > 150, 'the capture is shorter than the run'
assert w.figures(values)[1] == 0, 'samples at full scale'
PY
  ;;
# The options screen on the title (options.keys): the music one step
# quieter and shot bound to W, from a player's own file. The file written
# keeps the player's lines and is byte for byte the expected one; the next
# run fires on W (the fight on W is the golden fight) and no longer on Z,
# and the first stage's help line names W and C where it named Z and V.
# A file with a line the game does not know is left exactly as it was, and
# runs that never open the screen keep their golden digests with a settings
# file that holds nothing, which they never write.
options_screen)
  cp "$here/options_start.ini" "$work/settings.ini"
  run_summary --keys "$here/options.keys" --frames 300 --no-pixels --settings "$work/settings.ini" \
    --data "$work" >/dev/null || fail "the options run"
  cmp -s "$work/settings.ini" "$here/options_expected.ini" ||
    fail "the settings written differ: $(diff "$here/options_expected.ini" "$work/settings.ini" | head -n 6)"
  echo "ok the settings file written"
  sed 's/ z$/ w/' "$here/fight.keys" >"$work/fight_w.keys"
  grep -q ' w$' "$work/fight_w.keys" || fail "the fight on W presses no W"
  IFS='|' read -r name args expected <<<"${golden[2]}"
  s=$(run_summary --keys "$work/fight_w.keys" --frames 900 --no-pixels --settings "$work/settings.ini" --data "$work")
  [ "$s" = "$expected" ] || fail "the fight on W: got '$s', expected the fight's '$expected'"
  s=$(run_summary $args --no-pixels --settings "$work/settings.ini" --data "$work")
  [ "$(field score "$s")" -lt "$(field score "$expected")" ] ||
    fail "the fight on Z still shoots with shot bound to W: $s"
  echo "ok the fight on W is the golden fight; on Z it scores $(field score "$s")"
  "$sim" --keys "$here/fight.keys" --frames 100 --shot 100:"$work/z.png" --data "$work" >/dev/null &&
    "$sim" --keys "$work/fight_w.keys" --frames 100 --shot 100:"$work/w.png" --settings "$work/settings.ini" \
      --data "$work" >/dev/null || fail "the help line pictures"
  # The key names' column of the three help lines, centred at x 0.6 of the overlay.
  python3 "$here/picture_check.py" differ_within "$work/z.png" "$work/w.png" 448 252 468 324 ||
    fail "the help lines"
  { cat "$here/options_start.ini"; echo "frobnicate = 3"; } >"$work/unknown.ini"
  cp "$work/unknown.ini" "$work/unknown_before.ini"
  run_summary --keys "$here/options.keys" --frames 300 --no-pixels --settings "$work/unknown.ini" \
    --data "$work" >/dev/null 2>&1 || fail "the options run on a file with an unknown line"
  cmp -s "$work/unknown.ini" "$work/unknown_before.ini" || fail "a file with an unknown line was written"
  echo "ok a file with a line the game does not know is left as it was"
  : >"$work/empty.ini"
  for row in "${golden[@]}"; do
    IFS='|' read -r name args expected <<<"$row"
    s=$(run_summary $args --no-pixels --settings "$work/empty.ini" --data "$work")
    [ "$s" = "$expected" ] || fail "$name with a settings file: got '$s', expected '$expected'"
  done
  [ -s "$work/empty.ini" ] && fail "a run that never opened the screen wrote the settings"
  echo "ok the golden runs with a settings file"
  ;;
*) fail "unknown check $check" ;;
esac
