#!/usr/bin/env bash
# The pixel rule in a real X window at device pixel ratio 1.5 (QT_SCALE_FACTOR): along a
# row of the course, the pointer on the last path pixel before a wall is no touch and on
# the wall's first physical pixel is a miss; the same at the wall's last physical pixel
# and the path pixel after it.
set -u
game=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xwininfo import convert
start_private_xvfb
export QT_SCALE_FACTOR=1.5

# Starts the game, clicks START and saves the course's picture; the run is not on yet.
start_course() {
  start_game
  click 450 393  # "ＳＴＡＲＴ" at (300, 262) logical
  wait_pixel 12 300 00FF00  # the left wall's face
}
on_course() { [[ $(pixel 12 300) == *'#00FF00'* ]]; }  # the left wall's face
stop_game() { kill "$gpid" 2>/dev/null; wait "$gpid" 2>/dev/null; gpid=""; }

start_course
[[ $(xwininfo -id "$wid" | awk '/^  Width:/{print $2}') == 986 ]] || fail "not at ratio 1.5: $(xwininfo -id "$wid" | grep Width)"
on_course || fail "no course after START"
import -window "$wid" "$work/course.png"
# Row 300 (logical 200) from device x 30 (inside the first lane) to the right: the first
# wall is where the light green path ends.
row=$(convert "$work/course.png" -crop 200x1+30+300 -depth 8 txt:- | tail -n +2 | grep -c .)
first="" last=""
x=30
while read -r line; do
  if [[ -z $first && $line != *C0FFC0* ]]; then first=$x; fi
  if [[ -n $first && -z $last && $line == *C0FFC0* ]]; then last=$((x - 1)); break; fi
  x=$((x + 1))
done < <(convert "$work/course.png" -crop 200x1+30+300 -depth 8 txt:- | tail -n +2)
[[ -n $first && -n $last && $row == 200 ]] || fail "no wall found on row 300"
echo "wall on row 300: physical pixels $first..$last"
stop_game

# Each case: the path pixel (no miss), then the wall pixel (a miss).
for pair in "$((first - 1)) $first" "$((last + 1)) $last"; do
  read -r free wall <<<"$pair"
  start_course
  at 36 597      # the S mark: the run starts
  at "$free" 300
  on_course || fail "the path pixel $free next to the wall counted as a touch"
  at "$wall" 300
  on_course && fail "the wall's pixel $wall was no touch"
  echo "path pixel $free: no touch; wall pixel $wall: a miss"
  stop_game
done
