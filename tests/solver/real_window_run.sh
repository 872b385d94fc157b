#!/usr/bin/env bash
# The planned winning run and two lost runs, played to the real game in a real X window on
# a private Xvfb, with real timing; screenshots at the scenarios' dumps show what happened.
#   real_window_run.sh GAME REPLAYER WINNING.scn LOSING.scn [stall]
# With `stall` the game is stopped for 400 ms in the bottom lane while the gates slide, a
# stall over the 250 ms the game catches up: it pauses its time there, and the rest of the
# run must still land on the game's own instants and win.
# With SORORI_README_SHOT=FILE.png the shot taken among the revolving crosses is kept there;
# with SORORI_KEEP_SHOTS=DIR every screenshot and the game's output are copied to DIR.
set -u
game=$1 replay=$2 win=$3 lose=$4 stall=${5:-}
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xprop convert

keep_work_in=${SORORI_KEEP_SHOTS:-}
start_private_xvfb

pixel() { pixel_in "$@"; }
some() { awk -v v="$1" 'BEGIN { exit !(v > 0.01) }'; }
none() { awk -v v="$1" 'BEGIN { exit !(v == 0) }'; }
shot() { local f=$1/shot-$2.ppm; [[ -s $f ]] || fail "no screenshot $2 in $1"; echo "$f"; }

# Spots, in pixels of the client area: a piece of the left wall, the S mark, the first and
# third P marks; boxes: "ＳＴＡＲＴ" on the title, "GAME OVER", "CLEAR TIME" and the seconds.
wall="8 200" smark="20 396" p1="232 380" p3="632 320"
start_box="225 65 216 232" gameover_box="369 65 144 48" cleartime_box="353 65 68 216" seconds_box="121 65 468 216"

start_game

# --- The planned winning run.
mkdir "$work/win"
if [[ $stall == stall ]]; then
  # Once the window has the pointer at (308, 380), where the run rests for 11 ticks in the
  # bottom lane.
  (
    wait_for '[[ $(clock | awk "{ print \$4, \$5 }") == "308 380" ]]' 30 || exit 1
    kill -STOP "$gpid"
    sleep 0.4  # the stall itself
    kill -CONT "$gpid"
  ) &
  stopper=$!
  zero=$(clock | awk '{ print $1 }')
fi
"$replay" --pid "$gpid" --shots "$work/win" "$win" || fail "the replayer failed on the winning run"
if [[ $stall == stall ]]; then
  wait "$stopper" || fail "the game never had the pointer where the stall comes"
  paused=$(($(clock | awk '{ print $1 }') - zero))
  # The stall must have been one the game paused for, or the run showed nothing.
  ((paused >= 150)) || fail "the game took no pause for the stall (${paused} ms)"
  echo "the game stalled for 400 ms in the bottom lane and paused its time ${paused} ms"
fi
s=$(shot "$work/win" 1)
[[ $(pixel "$s" $wall) == 00FF00 ]] || fail "after the S mark: no course on view (wall $(pixel "$s" $wall))"
[[ $(pixel "$s" $smark) == C0FFC0 ]] || fail "after the S mark: the S mark is still shown ($(pixel "$s" $smark))"
s=$(shot "$work/win" 2)
[[ $(pixel "$s" $p1) == C0FFC0 ]] || fail "the first P mark was not passed ($(pixel "$s" $p1))"
s=$(shot "$work/win" 3)
[[ $(pixel "$s" $wall) == 00FF00 ]] || fail "the run was lost in the bottom lane"
[[ $(pixel "$s" $p3) == C0FFC0 ]] || fail "the third P mark was not passed ($(pixel "$s" $p3))"
s=$(shot "$work/win" 4)
[[ $(pixel "$s" $wall) == 00FF00 ]] || fail "the run was lost among the crosses"
[[ -n ${SORORI_README_SHOT:-} ]] && convert "$s" "$SORORI_README_SHOT"
s=$(shot "$work/win" 5)
[[ $(pixel "$s" $wall) == C0FFC0 ]] || fail "after the click on the E mark the course is still on view"
none "$(dark "$s" $start_box)" || fail "after the click on the E mark: the title, not the clear screen"
kill -0 "$gpid" 2>/dev/null || fail "the game ended during the winning run"
s=$(shot "$work/win" 6)
some "$(dark "$s" $cleartime_box)" || fail "the clear screen shows no CLEAR TIME after 5 s"
some "$(dark "$s" $seconds_box)" || fail "the clear screen shows no seconds after 5 s"
s=$(shot "$work/win" 7)
some "$(dark "$s" $start_box)" || fail "8 s after the clear the title is not back"
echo "winning run: course, P marks passed, clear screen with its time, title again: ok"

# --- Two lost runs and NO.
mkdir "$work/lose"
"$replay" --pid "$gpid" --shots "$work/lose" "$lose" || fail "the replayer failed on the losing run"
s=$(shot "$work/lose" 1)
some "$(dark "$s" $gameover_box)" || fail "touching a wall did not bring GAME OVER"
s=$(shot "$work/lose" 2)
[[ $(pixel "$s" $smark) == FFFF80 ]] || fail "YES did not give a fresh course (S mark $(pixel "$s" $smark))"
s=$(shot "$work/lose" 3)
some "$(dark "$s" $gameover_box)" || fail "the second lost run did not bring GAME OVER"
expect_exit NO 0
echo "lost runs: GAME OVER, YES gives a fresh course, NO ends with status 0: ok"
