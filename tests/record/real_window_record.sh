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
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool import compare convert
start_private_xvfb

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
expect_ended() {  # PID WANT WHAT
  local rc _pid=$1
  wait_for '! kill -0 "$_pid" 2>/dev/null' 10 || fail "$3: the game did not end"
  wait "$1"; rc=$?
  [[ $rc == "$2" ]] || fail "$3: exit status $rc, want $2 ($(cat "$work/game.err"))"
}
# The game's time of the Nth release in the recording so far (the temporary file).
release_time() {
  cat "$work/$1".scn.part-* 2>/dev/null | awk -v n="$2" '/^wait /{t+=$2} /^release$/{if (++k == n) {print t; exit}}'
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
ask_clock && wait_for '[[ -n $(clock) ]]' 10 || fail "the window tells no clock"
"$xreplay" --pid "$gpid" "$win" >/dev/null &
xpid_replay=$!
# The click on the E mark is the run's second; 6.5 s after it on the game's time, the clear
# screen stands still.
wait_for '[[ -n $(release_time win 2) ]]' 60 || fail "the click on the E mark was not recorded"
clicked=$(release_time win 2)
wait_game_time $((clicked + settled))
shot "$wid" "$work/live-clear.png"
wait "$xpid_replay" || fail "the XTest replayer failed on the winning run"
# The title is back 8 s after the click, its text slid in and standing still 4 s later.
wait_game_time $((clicked + 12000))
shot "$wid" "$work/live-final.png"
"$closer" "$wid" || fail "could not close the window"
expect_ended "$gpid" 0 "the recorded game"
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
ask_clock && wait_for '[[ -n $(clock) ]]' 10 || fail "--replay: the window tells no clock"
t=2000
for xy in "20 20" "300 200" "600 100" "8 200"; do  # walls and bare background of the course
  wait_game_time "$t"
  xdotool mousemove --window "$wid" $xy click 1
  t=$((t + 1500))
done
wait_game_time $((rec_clear + settled))
shot "$wid" "$work/replay-clear.png"
# The drawn pointer stands where the recorded cursor last was: on the E mark.
read -r px py <<<"$(awk -v end="$rec_clear" '/^wait /{t+=$2} /^move /{if (t <= end) {x=$2; y=$3}} END{print int(x/15), int(y/15)}' "$work/win.scn")"
box="14 20 $px $py"
[[ $(differ_in "$work/replay-clear.png" "$work/headless-clear.png" "14x20+$px+$py") != 0 ]] ||
  fail "--replay: no drawn pointer at ($px, $py)"
masked "$work/replay-clear.png" $box "$work/r.png"; masked "$work/headless-clear.png" $box "$work/h.png"
[[ $(differ "$work/r.png" "$work/h.png") == 0 ]] || fail "--replay: not the recording's clear screen at its moment"
expect_ended "$gpid" 0 "--replay (the recording ends with the close)"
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
expect_ended "$gpid" 0 "the lost runs (NO ends the game)"
gpid=""
lines=$("$script" --summary "$work/lose.scn")
[[ $(grep -c '^run [12]: ended on ゲームオーバー at' <<<"$lines") == 2 ]] || fail "lost runs: $lines"
echo "recorded lost runs: game over twice: ok"

# --- 4. A killed game: every input so far is in the temporary file, ready to replay.
"$game" --record "$work/killed.scn" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(window_of "$gpid")
ask_clock && wait_for '[[ -n $(clock) ]]' 10 || fail "killed: the window tells no clock"
for x in 100 200 300; do at "$x" 100; done
kill -9 "$gpid"; wait "$gpid" 2>/dev/null
gpid=""
part=$(ls "$work"/killed.scn.part-* 2>/dev/null | head -n1)
[[ -n $part && ! -e $work/killed.scn ]] || fail "killed: no temporary file, or a finished one"
# The window reports pixel (300, 100) as its middle twip.
[[ $(grep -c '^move 4507 1507$' "$part") == 1 ]] || fail "killed: the last move is not recorded: $(cat "$part")"
"$script" --summary "$part" >/dev/null || fail "killed: the temporary file is no scenario"
echo "killed game: every input kept in $(basename "$part"): ok"
