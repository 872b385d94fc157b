#!/usr/bin/env bash
# The planned winning run and two lost runs, played to the real game in a real X window on
# a private Xvfb, with real timing; screenshots at the scenarios' dumps show what happened.
#   real_window_run.sh GAME REPLAYER WINNING.scn LOSING.scn
# With SORORI_README_SHOT=FILE.png the shot taken among the revolving crosses is kept there;
# with SORORI_KEEP_SHOTS=DIR every screenshot and the game's output are copied to DIR.
set -u
game=$1 replay=$2 win=$3 lose=$4
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_xvfb.sh"
require_tools Xvfb convert

keep_work_in=${SORORI_KEEP_SHOTS:-}
start_private_xvfb

# Colour of one pixel as RRGGBB; share of dark pixels in a box (W H X Y, pixels).
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
dark() { convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:; }
some() { awk -v v="$1" 'BEGIN { exit !(v > 0.01) }'; }
none() { awk -v v="$1" 'BEGIN { exit !(v == 0) }'; }
shot() { local f=$1/shot-$2.ppm; [[ -s $f ]] || fail "no screenshot $2 in $1"; echo "$f"; }

# Spots, in pixels of the client area: a piece of the left wall, the S mark, the first and
# third P marks; boxes: "ＳＴＡＲＴ" on the title, "GAME OVER", "CLEAR TIME" and the seconds.
wall="8 200" smark="20 396" p1="232 380" p3="632 320"
start_box="225 65 216 232" gameover_box="369 65 144 48" cleartime_box="353 65 68 216" seconds_box="121 65 468 216"

"$game" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
sleep 1

# --- The planned winning run.
mkdir "$work/win"
"$replay" --pid "$gpid" --shots "$work/win" "$win" || fail "the replayer failed on the winning run"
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
for _ in $(seq 50); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gpid" 2>/dev/null && fail "the game did not end after NO"
wait "$gpid"
rc=$?
gpid=""
[[ $rc == 0 ]] || fail "exit status $rc after NO, want 0; stderr: $(cat "$work/game.err")"
echo "lost runs: GAME OVER, YES gives a fresh course, NO ends with status 0: ok"
