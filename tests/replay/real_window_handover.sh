#!/usr/bin/env bash
# A replay that ends hands over, in a real X window on a private Xvfb: a replay of a quarter
# of a second that ends on the title; after it the title's text slides in, the drawn
# pointer is gone, and the player's own click on ＳＴＡＲＴ opens the course. A click
# during a replay that is still going is ignored.
#   real_window_handover.sh GAME
set -u
game=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool import convert
start_private_xvfb

window_of() { timeout 10 xdotool search --sync --onlyvisible --pid "$1" --name 'ソロリメイズ' 2>/dev/null | head -n1; }
shot() { import -window "$wid" "$work/r.png" 2>/dev/null; }
# The title's text at rest: its last letters, at the right end of where it comes to rest.
text_in() { shot && awk -v v="$(dark "$work/r.png" 50 50 385 100)" 'BEGIN { exit !(v > 0) }'; }
on_course() { shot && [[ $(pixel_in "$work/r.png" 8 200) == 00FF00 ]]; }
# The drawn pointer of the replay, at (4500, 300) twips: pixel (300, 20), its tip.
pointer_drawn() { shot && [[ $(pixel_in "$work/r.png" 301 22) != C0FFC0 ]]; }
click_start() {
  xdotool mousemove --window "$wid" 328 264 click 1
}

# One replay that goes on for a minute: a click on ＳＴＡＲＴ is not the player's to give.
printf 'wait 40\nmove 4500 300\nwait 60000\n' >"$work/long.scn"
"$game" --replay "$work/long.scn" 2>"$work/long.err" &
gpid=$!
wid=$(window_of "$gpid")
[[ -n $wid ]] || fail "no window for the long replay ($(cat "$work/long.err"))"
wait_for pointer_drawn 10 || fail "the long replay drew no pointer"
wait_for text_in 10 || fail "the title's text never came in during the long replay"
click_start
# The click would switch to the course within a frame; the replay's pointer is still drawn.
wait_for on_course 2 && fail "a click during the replay opened the course"
pointer_drawn || fail "the replay's pointer went before the replay was over"
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""

# A replay of a quarter of a second: the title's text is still far out on the left when it
# ends, and comes in after.
printf 'wait 40\nmove 4500 300\nwait 200\n' >"$work/short.scn"
"$game" --replay "$work/short.scn" 2>"$work/short.err" &
gpid=$!
wid=$(window_of "$gpid")
[[ -n $wid ]] || fail "no window for the short replay ($(cat "$work/short.err"))"
wait_for text_in 10 || fail "the title's text never came in after the replay ended"
pointer_drawn && fail "the replay's pointer is still drawn after the replay ended"
click_start
wait_for on_course 10 || fail "the player's click on ＳＴＡＲＴ after the replay did not open the course"
[[ -s $work/short.err ]] && fail "the replay said: $(cat "$work/short.err")"
echo "a replay that ends hands over: the clock runs on, the pointer goes, the player's click counts: ok"
