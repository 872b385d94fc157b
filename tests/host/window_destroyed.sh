#!/usr/bin/env bash
# The game's window destroyed from outside (what a crashing window manager or a kill-client
# tool does: XDestroyWindow, here `xdotool windowclose`) on every screen: the program must
# end by itself with status 0, not live on without a window. The clear screen is reached by
# the planned winning run and its window destroyed before its 8 s are up.
#   window_destroyed.sh GAME REPLAYER WINNING.scn
set -u
game=$1 replay=$2 win=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool convert

start_private_xvfb

# Each screen is reached as a player reaches it; what must be on view is checked first.
reach_title() { wait_pixel 10 465 C0FFC0; }
reach_howto() {
  click 326 360  # "操作説明"
  wait_pixel 8 200 00FF00 || fail "how-to: no picture of the course"
}
reach_course() {
  click 300 262  # "ＳＴＡＲＴ"
  at 24 400      # the S mark: the run and its clock start
  at 24 380      # bare background where the S mark stood
  # The clock has ticked: its first second has gone by on the game's own time.
  local started
  started=$(clock | awk '{ print $3 }')
  [[ $started != -1 ]] || fail "course: the run's clock does not run"
  wait_for '(( $(clock | awk "{ print \$2 }") >= started ))' 10 || fail "course: the clock never ticked"
  wait_pixel 8 200 00FF00
  wait_pixel 20 396 C0FFC0  # the S mark is gone: the run is on
}
reach_game_over() {
  click 300 262
  at 24 400
  at 8 300       # the left wall: a miss
  wait_pixel 8 200 C0FFC0 || fail "game over: the course is still on view"
  [[ $(pixel 320 392) == *'#C0FFC0'* ]] || fail "game over: not on view"
}
reach_clear() {
  # The winning run up to its click on the E mark, then a screenshot.
  local last
  last=$(grep -n '^click' "$win" | tail -n1 | cut -d: -f1)
  { head -n "$last" "$win" | grep -v "^dump"; echo "wait 300"; echo dump; } >"$work/win.scn"
  rm -rf "$work/shots" && mkdir "$work/shots"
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
  expect_exit "$screen: its window destroyed from outside" 0 3
  # (The winning run is the first kept in the test's own data folder: the one line that says so.)
  grep -v '^sorori-maze: a new best run: ' "$work/game.err" | grep -q . &&
    fail "$screen: the game wrote to stderr: $(head -c 500 "$work/game.err")"
  echo "$screen: the window destroyed from outside ends the program with status 0"
done
