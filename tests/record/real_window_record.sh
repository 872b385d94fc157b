#!/usr/bin/env bash
# Recording and replaying in a real X window on a private Xvfb:
#   1. the stored winning run, played into the game through XTest with real timing, is
#      recorded; the recording replays headless to the clear time and the screens the
#      window showed (pixel for pixel, against the window host's own renderer);
#   2. `--replay` of the recording shows that clear screen at its moment, with a drawn
#      pointer, while the user's own pointer clicks about and is ignored; recorded again,
#      the replay gives back the same inputs at the same times;
#   3. a recording of two lost runs ends on the game-over screen twice;
#   4. a killed game leaves every input recorded so far in the temporary file.
#   real_window_record.sh GAME XTEST-REPLAYER CLOSER RENDER-AT SORORI-SCRIPT WINNING.scn LOSING.scn
set -u
game=$1 xreplay=$2 closer=$3 render=$4 script=$5 win=$6 lose=$7
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_xvfb.sh"
require_tools Xvfb xdotool import compare convert
start_private_xvfb

ms() { date +%s%3N; }
sleep_until() { local d=$(( $1 - $(ms) )); (( d > 0 )) && sleep "$(awk -v d="$d" 'BEGIN { print d / 1000 }')"; }
window_of() { timeout 10 xdotool search --sync --onlyvisible --pid "$1" --name 'ソロリメイズ' 2>/dev/null | head -n1; }
shot() { import -window "$1" "$2" || fail "no screenshot of window $1"; }
# Pixels that differ between two pictures of one size (also within a box: W H X Y).
differ() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
differ_in() {
  convert "$1" -crop "$3" +repage "$work/a.png"; convert "$2" -crop "$3" +repage "$work/b.png"
  differ "$work/a.png" "$work/b.png"
}
# A picture with a box (W H X Y) painted out.
masked() { convert "$1" -fill black -draw "rectangle $4,$5 $(($4 + $2 - 1)),$(($5 + $3 - 1))" "$6"; }
render_at() { QT_QPA_PLATFORM=offscreen "$render" "$1" "$2" "$3" >/dev/null || fail "cannot render $1 at $2 ms"; }
expect_exit() {  # PID WANT WHAT
  local rc
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "$3: the game did not end"
  wait "$1"; rc=$?
  [[ $rc == "$2" ]] || fail "$3: exit status $rc, want $2 ($(cat "$work/game.err"))"
}
summary_clear() {  # FILE -> "T S": when the run ended on the clear screen, and its clear time
  local line
  line=$("$script" --summary "$1") || fail "no summary of $1"
  [[ $line =~ ^run\ 1:\ ended\ on\ ゲームクリア\ at\ ([0-9]+)\ ms,\ clear\ time\ ([0-9]+)\ s, ]] ||
    fail "$1 is no winning run: $line"
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
# 6.5 s after the click on the E mark the clear screen stands still: its time shown, 1.5 s
# before it returns to the title.
settled=6500

# --- 1. The winning run through XTest, recorded.
"$game" --record "$work/win.scn" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(window_of "$gpid")
[[ -n $wid ]] || fail "no window ($(cat "$work/game.err"))"
read -r plan_clear _ <<<"$(summary_clear "$win")"
r0=$(ms)
"$xreplay" --pid "$gpid" "$win" >/dev/null &
xpid_replay=$!
sleep_until $((r0 + plan_clear + settled))
shot "$wid" "$work/live-clear.png"
wait "$xpid_replay" || fail "the XTest replayer failed on the winning run"
sleep 4  # the title's text has slid in and stands still
shot "$wid" "$work/live-final.png"
"$closer" "$wid" || fail "could not close the window"
expect_exit "$gpid" 0 "the recorded game"
gpid=""
[[ -s $work/win.scn ]] || fail "no recording"
ls "$work"/win.scn.part-* >/dev/null 2>&1 && fail "a temporary file is left"
# The won run is kept as the best, and the game says so in one line: the only word allowed.
[[ -z $(grep -v '^sorori-maze: a new best run: ' "$work/game.err") ]] || fail "the game said: $(cat "$work/game.err")"
head -n1 "$work/win.scn" | grep -q '^# ソロリメイズ recording: sorori-maze [0-9.]*, 20[0-9-]*T' ||
  fail "header: $(head -n1 "$work/win.scn")"
tail -n1 "$work/win.scn" | grep -qx close || fail "the recording does not end with the close"

read -r rec_clear seconds <<<"$(summary_clear "$work/win.scn")"
render_at "$work/win.scn" $((rec_clear + settled)) "$work/headless-clear.png"
[[ $(differ "$work/live-clear.png" "$work/headless-clear.png") == 0 ]] ||
  fail "the clear screen the window showed is not the recording's (clear time $seconds s)"
closed_at=$(awk '/^wait /{t+=$2} END{print t}' "$work/win.scn")
render_at "$work/win.scn" $((closed_at - 1)) "$work/headless-final.png"
[[ $(differ "$work/live-final.png" "$work/headless-final.png") == 0 ]] ||
  fail "the last screen the window showed is not the recording's"
echo "recorded winning run: clear time $seconds s and the last screen as the window showed them: ok"

# --- 2. --replay of the recording, the user's pointer clicking about meanwhile.
"$game" --replay "$work/win.scn" --record "$work/again.scn" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(window_of "$gpid")
[[ -n $wid ]] || fail "--replay: no window ($(cat "$work/game.err"))"
t0=$(ms)
for xy in "20 20" "300 200" "600 100" "8 200"; do  # walls and bare background of the course
  sleep_until $((t0 + 2000))
  xdotool mousemove --window "$wid" $xy click 1
  t0=$((t0 + 1500))
done
t0=$((t0 - 6000))
sleep_until $((t0 + rec_clear + settled))
shot "$wid" "$work/replay-clear.png"
# The drawn pointer stands where the recorded cursor last was: on the E mark.
read -r px py <<<"$(awk -v end="$rec_clear" '/^wait /{t+=$2} /^move /{if (t <= end) {x=$2; y=$3}} END{print int(x/15), int(y/15)}' "$work/win.scn")"
box="14 20 $px $py"
[[ $(differ_in "$work/replay-clear.png" "$work/headless-clear.png" "14x20+$px+$py") != 0 ]] ||
  fail "--replay: no drawn pointer at ($px, $py)"
masked "$work/replay-clear.png" $box "$work/r.png"; masked "$work/headless-clear.png" $box "$work/h.png"
[[ $(differ "$work/r.png" "$work/h.png") == 0 ]] || fail "--replay: not the recording's clear screen at its moment"
expect_exit "$gpid" 0 "--replay (the recording ends with the close)"
gpid=""
# Recorded again as it played, every input came at its recorded time exactly.
diff <(grep -v '^#' "$work/win.scn") <(grep -v '^#' "$work/again.scn") >"$work/diff" ||
  fail "--replay did not play every input at its time: $(head -n 5 "$work/diff")"
echo "--replay: the clear screen at its moment, a drawn pointer, the user's clicks ignored: ok"

# --- 3. Two lost runs, recorded: the summary shows the game-over screen twice.
"$game" --record "$work/lose.scn" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
[[ -n $(window_of "$gpid") ]] || fail "no window for the lost runs"
"$xreplay" --pid "$gpid" "$lose" >/dev/null || fail "the XTest replayer failed on the lost runs"
expect_exit "$gpid" 0 "the lost runs (NO ends the game)"
gpid=""
lines=$("$script" --summary "$work/lose.scn")
[[ $(grep -c '^run [12]: ended on ゲームオーバー at' <<<"$lines") == 2 ]] || fail "lost runs: $lines"
echo "recorded lost runs: game over twice: ok"

# --- 4. A killed game: every input so far is in the temporary file, ready to replay.
"$game" --record "$work/killed.scn" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(window_of "$gpid")
for x in 100 200 300; do xdotool mousemove --window "$wid" "$x" 100; sleep 0.2; done
kill -9 "$gpid"; wait "$gpid" 2>/dev/null
gpid=""
part=$(ls "$work"/killed.scn.part-* 2>/dev/null | head -n1)
[[ -n $part && ! -e $work/killed.scn ]] || fail "killed: no temporary file, or a finished one"
# The window reports pixel (300, 100) as its middle twip.
[[ $(grep -c '^move 4507 1507$' "$part") == 1 ]] || fail "killed: the last move is not recorded: $(cat "$part")"
"$script" --summary "$part" >/dev/null || fail "killed: the temporary file is no scenario"
echo "killed game: every input kept in $(basename "$part"): ok"
