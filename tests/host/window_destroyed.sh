#!/usr/bin/env bash
# The game's window destroyed from outside (what a crashing window manager or a kill-client
# tool does: XDestroyWindow, here `xdotool windowclose`) on every screen: the program must
# end by itself with status 0, not live on without a window. The clear screen is reached by
# the planned winning run and its window destroyed before its 8 s are up.
#   window_destroyed.sh GAME REPLAYER WINNING.scn
set -u
game=$1 replay=$2 win=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_xvfb.sh"
require_tools Xvfb xdotool convert

start_private_xvfb

start_game() {
  "$game" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
  [[ -n $wid ]] || fail "no window appeared ($1)"
}
at() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.15; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.3; }
pixel() { import -window "$wid" "$work/shot.png" && convert "$work/shot.png" -crop 1x1+"$1"+"$2" -depth 8 txt:- | tail -n1; }
dark() { convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:; }

# Each screen is reached as a player reaches it; what must be on view is checked first.
reach_title() { sleep 0.3; }
reach_howto() {
  click 326 360  # "操作説明"
  [[ $(pixel 8 200) == *'#00FF00'* ]] || fail "how-to: no picture of the course"
}
reach_course() {
  click 300 262  # "ＳＴＡＲＴ"
  at 24 400      # the S mark: the run and its clock start
  at 24 380      # bare background where the S mark stood
  sleep 1.2      # the clock has ticked
  [[ $(pixel 8 200) == *'#00FF00'* ]] || fail "course: the run is not on view"
  [[ $(pixel 20 396) == *'#C0FFC0'* ]] || fail "course: the S mark is still shown, the run did not start"
}
reach_game_over() {
  click 300 262
  at 24 400
  at 8 300       # the left wall: a miss
  sleep 0.3
  [[ $(pixel 8 200) == *'#C0FFC0'* ]] || fail "game over: the course is still on view"
  [[ $(pixel 320 392) == *'#C0FFC0'* ]] || fail "game over: not on view"
}
reach_clear() {
  # The winning run up to its click on the E mark, then a screenshot.
  local last
  last=$(grep -n '^click' "$win" | tail -n1 | cut -d: -f1)
  { head -n "$last" "$win" | grep -v "^dump"; echo "wait 300"; echo dump; } >"$work/win.scn"
  rm -rf "$work/shots" && mkdir "$work/shots"
  sleep 1  # the plan's timing counts from a title that is up and drawn
  "$replay" --pid "$gpid" --shots "$work/shots" "$work/win.scn" || fail "the replayer failed on the winning run"
  local s=$work/shots/shot-1.ppm
  [[ -s $s ]] || fail "clear: no screenshot after the winning click"
  [[ $(convert "$s" -crop 1x1+8+200 -depth 8 txt:- | tail -n1) == *C0FFC0* ]] || fail "clear: the course is still on view"
  awk -v v="$(dark "$s" 225 65 216 232)" 'BEGIN { exit !(v == 0) }' || fail "clear: the title is on view"
  awk -v v="$(dark "$s" 369 65 144 48)" 'BEGIN { exit !(v == 0) }' || fail "clear: the game-over screen is on view"
}

for screen in title howto course game_over clear; do
  start_game "$screen"
  "reach_$screen"
  kill -0 "$gpid" 2>/dev/null || fail "$screen: the game ended before its window was destroyed"
  xdotool windowclose "$wid" || fail "$screen: xdotool could not destroy the window"
  # The program has to notice by itself: within 3 s, well inside the clear screen's 8 s.
  for _ in $(seq 30); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gpid" 2>/dev/null; then
    fail "$screen: the game lives on after its window was destroyed"
  fi
  wait "$gpid"
  rc=$?
  gpid=""
  [[ $rc == 0 ]] || fail "$screen: exit status $rc, want 0; stderr: $(cat "$work/game.err")"
  # A won run is kept as the best, and the game says so in one line: the only word allowed.
  grep -v '^sorori-maze: a new best run: ' "$work/game.err" >"$work/game.err.other" || true
  [[ -s $work/game.err.other ]] && fail "$screen: the game wrote to stderr: $(head -c 500 "$work/game.err")"
  echo "$screen: the window destroyed from outside ends the program with status 0"
done
