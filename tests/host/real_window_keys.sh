#!/usr/bin/env bash
# The keyboard in a real X window on a private Xvfb: Ctrl+Q and Ctrl+W close the window as
# its close command does, on the title and on the course, ending the game with status 0
# and putting a recording in place with the close as its last input; no other key does a
# thing (the game goes on, on the same screen, its recording without a new line).
set -u
game=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool import convert
start_private_xvfb

# Starts the game recording to $work/$1.scn, finds its window and gives it the keyboard.
start_recording() {
  start_game "$1" --record "$work/$1.scn"
  xdotool windowfocus --sync "$wid" || fail "$1: the window does not take the keyboard"
}
# The recording so far (the part file while the game runs), without its header.
recorded() { cat "$work/$1".scn.part-* 2>/dev/null | grep -v '^#'; }
# The game must end within 5 s with status 0, its recording in place, ending in a close.
expect_closed() {  # NAME HOW
  expect_exit "$1: $2"
  [[ -f $work/$1.scn ]] || fail "$1: no recording after $2: $(ls "$work")"
  compgen -G "$work/$1.scn.part-*" >/dev/null && fail "$1: a temporary file is left after $2"
  [[ $(grep -v '^#' "$work/$1.scn" | tail -n1) == close ]] || fail "$1: the recording ends with $(tail -n1 "$work/$1.scn")"
  [[ ! -s $work/game.err ]] || fail "$1: the game wrote to stderr: $(cat "$work/game.err")"
}

# The title: keys that are not the two pass by, then Ctrl+Q closes.
start_recording title
wait_pixel 10 465 C0FFC0
for key in Escape Return space q w ctrl+c ctrl+shift+q alt+q; do xdotool key "$key"; done
# A move after the keys: once the window has taken it, the keys before it were taken too.
at 100 100
wait_for "recorded title | grep -qx 'move 1507 1507'" 5
recorded title | grep -qx 'move 1507 1507' || fail "title: the move after the keys is not recorded: $(recorded title)"
kill -0 "$gpid" 2>/dev/null || fail "title: the game ended on a key that is not Ctrl+Q or Ctrl+W"
[[ $(pixel 10 465) == *C0FFC0* ]] || fail "title: the screen changed on a key"
[[ -z $(recorded title | grep -Ev '^(wait|move) ') ]] || fail "title: a key was recorded as an input: $(recorded title)"
xdotool key ctrl+q
expect_closed title "Ctrl+Q"
echo "title: Escape, Return, space, q, w, Ctrl+C, Ctrl+Shift+Q, Alt+Q do nothing; Ctrl+Q closes, status 0, recording in place"

# The course, the run on: Ctrl+W closes.
start_recording course
wait_pixel 10 465 C0FFC0
click 300 262
wait_pixel 8 200 00FF00  # the left wall: the course is on view
at 24 400                # the S mark: the run starts
xdotool key ctrl+w
expect_closed course "Ctrl+W"
echo "course: Ctrl+W closes during the run, status 0, recording in place"
