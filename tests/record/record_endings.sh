#!/usr/bin/env bash
# How a recording ends when the game is ended from outside, in a real X window on a
# private Xvfb:
#   1. SIGINT, SIGTERM and SIGHUP: the recording, with every input up to the signal, takes
#      its name as at a normal end, one line says where, and the status is 128 + the
#      signal's number; without --record the same signals end the game with the same
#      status and no word;
#   2. a FIFO whose reader goes away: the failed write is one line, the game goes on, and
#      its status is 3 when the window is closed;
#   3. the X server going away: the recording takes its name, one line says so, status 1.
#   record_endings.sh GAME SORORI-SCRIPT CLOSER
set -u
game=$1 script=$2 closer=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool timeout
start_private_xvfb
# A program started in the background of a script would inherit SIGINT ignored (and one
# ignored at its start is left ignored, as nohup expects): the game starts with the three
# signals at their defaults.
game=(env --default-signal=HUP,INT,TERM "$1")

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, failing after SECONDS.
wait_for() {
  local seconds=$1 what=$2; shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || fail "$what: not within $seconds s"
    sleep 0.02
  done
}
window_of() { timeout 20 xdotool search --sync --onlyvisible --pid "$1" --name 'ソロリメイズ' 2>/dev/null | head -n1; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# The status of the game $gpid once it has ended.
status_of_game() {
  wait_for 20 "$1: the game ends" ended "$gpid"
  wait "$gpid"
}
recorded() { grep -q "$2" "$1".part-* 2>/dev/null; }
one_line_err() {  # WHAT EXPECTED-LINE
  local err
  err=$(grep -v '^QStandardPaths' "$work/game.err")
  [[ $err == "$2" ]] || fail "$1: stderr is not the one line '$2': $err"
}
# A finished recording under its name: no temporary file beside it, the header, the moves
# made last (the pointer may have been in the window before them), and a scenario the
# driver sums up.
placed() {  # WHAT FILE MOVES...
  local what=$1 file=$2; shift 2
  [[ -f $file ]] || fail "$what: $file is not in place: $(ls "$work")"
  compgen -G "$file.part-*" >/dev/null && fail "$what: a temporary file is left: $(ls "$work")"
  head -n1 "$file" | grep -q '^# ' || fail "$what: no header: $(head -n3 "$file")"
  local moves
  moves=$(grep '^move ' "$file" | tail -n $# | sed 's/^move //' | tr '\n' ' ')
  [[ $moves == "$* " ]] || fail "$what: last moves recorded '$moves', want '$* ': $(cat "$file")"
  "$script" --summary "$file" >/dev/null || fail "$what: the recording is no scenario"
}

# --- 1. Signals.
for sig in INT TERM HUP; do
  n=$(kill -l "$sig")
  file=$work/$sig.scn
  "${game[@]}" --record "$file" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  wid=$(window_of "$gpid")
  [[ -n $wid ]] || fail "SIG$sig: no window ($(cat "$work/game.err"))"
  # The window reports pixel (x, 100) as its middle twip, 15 x + 7: 300 -> 4507, 200 -> 3007.
  # Each move goes somewhere the pointer is not, so that the window sees it move.
  xdotool mousemove --window "$wid" 300 100
  wait_for 20 "SIG$sig: the first move is recorded" recorded "$file" '^move 4507 1507$'
  xdotool mousemove --window "$wid" 200 100
  wait_for 20 "SIG$sig: the second move is recorded" recorded "$file" '^move 3007 1507$'
  kill "-$sig" "$gpid"
  status_of_game "SIG$sig"; rc=$?
  gpid=""
  [[ $rc == $((128 + n)) ]] || fail "SIG$sig: exit status $rc, want $((128 + n)) ($(cat "$work/game.err"))"
  one_line_err "SIG$sig" "sorori-maze: ended by SIG$sig; the recording is in \"$file\""
  placed "SIG$sig" "$file" "4507 1507" "3007 1507"

  "${game[@]}" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  [[ -n $(window_of "$gpid") ]] || fail "SIG$sig without --record: no window"
  kill "-$sig" "$gpid"
  status_of_game "SIG$sig without --record"; rc=$?
  gpid=""
  [[ $rc == $((128 + n)) ]] || fail "SIG$sig without --record: exit status $rc, want $((128 + n))"
  [[ -z $(grep -v '^QStandardPaths' "$work/game.err") ]] || fail "SIG$sig without --record: $(cat "$work/game.err")"
done
echo "SIGINT, SIGTERM, SIGHUP: the recording in place with every input, one line, status 128+N: ok"

# --- 2. A FIFO whose reader goes away.
mkfifo "$work/fifo"
exec 3<>"$work/fifo"  # a reader that is there while the game opens the FIFO
"${game[@]}" --record "$work/fifo" --force >"$work/game.out" 2>"$work/game.err" 3<&- &
gpid=$!
read -r -t 20 -u 3 header || fail "FIFO: no header arrived ($(cat "$work/game.err"))"
[[ $header == "# "* ]] || fail "FIFO: the first line is no header: $header"
exec 3<&-
wid=$(window_of "$gpid")
[[ -n $wid ]] || fail "FIFO: no window ($(cat "$work/game.err"))"
xdotool mousemove --window "$wid" 300 100
wrote_line() { [[ -s $work/game.err ]]; }
wait_for 20 "FIFO: the failed write is reported" wrote_line
kill -0 "$gpid" 2>/dev/null || fail "FIFO: the game ended at the broken pipe ($(cat "$work/game.err"))"
"$closer" "$wid" || fail "FIFO: could not close the window"
status_of_game "FIFO"; rc=$?
gpid=""
[[ $rc == 3 ]] || fail "FIFO: exit status $rc, want 3 ($(cat "$work/game.err"))"
one_line_err "FIFO" "sorori-maze: cannot write the recording to \"$work/fifo\": Broken pipe; the game goes on without recording"
echo "a FIFO whose reader goes away: one line, the game goes on, status 3: ok"

# --- 3. The X server goes away (last: it takes the display with it).
file=$work/lost.scn
"${game[@]}" --record "$file" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(window_of "$gpid")
[[ -n $wid ]] || fail "lost display: no window ($(cat "$work/game.err"))"
xdotool mousemove --window "$wid" 250 100  # the pointer was left at 300
wait_for 20 "lost display: the move is recorded" recorded "$file" '^move 3757 1507$'
kill "$xpid"
status_of_game "lost display"; rc=$?
gpid=""
[[ $rc == 1 ]] || fail "lost display: exit status $rc, want 1 ($(cat "$work/game.err"))"
one_line_err "lost display" "sorori-maze: the connection to the display was lost; the recording is in \"$file\""
placed "lost display" "$file" "3757 1507"
echo "the X server gone: the recording in place, one line, status 1: ok"
