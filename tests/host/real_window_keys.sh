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
start_game() {
  "$game" --record "$work/$1.scn" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
  [[ -n $wid ]] || fail "$1: no window named ソロリメイズ appeared ($(cat "$work/game.err"))"
  xdotool windowfocus --sync "$wid" || fail "$1: the window does not take the keyboard"
}
at() { xdotool mousemove --window "$wid" "$1" "$2"; }
pixel() { import -window "$wid" png:- | convert - -crop 1x1+"$1"+"$2" -depth 8 txt:- | tail -n1; }
# Waits up to 5 s for pixel ($1, $2) to show colour $3.
wait_pixel() {
  for _ in $(seq 50); do [[ $(pixel "$1" "$2") == *"$3"* ]] && return 0; sleep 0.1; done
  fail "pixel ($1, $2) is $(pixel "$1" "$2"), want $3"
}
# The recording so far (the part file while the game runs), without its header.
recorded() { cat "$work/$1".scn.part-* 2>/dev/null | grep -v '^#'; }
# The game must end within 5 s with status 0, its recording in place, ending in a close.
expect_closed() {  # NAME HOW
  for _ in $(seq 50); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "$1: the game did not end after $2"
  wait "$gpid"
  local rc=$?
  gpid=""
  [[ $rc == 0 ]] || fail "$1: exit status $rc after $2, want 0; stderr: $(cat "$work/game.err")"
  [[ -f $work/$1.scn ]] || fail "$1: no recording after $2: $(ls "$work")"
  compgen -G "$work/$1.scn.part-*" >/dev/null && fail "$1: a temporary file is left after $2"
  [[ $(grep -v '^#' "$work/$1.scn" | tail -n1) == close ]] || fail "$1: the recording ends with $(tail -n1 "$work/$1.scn")"
  [[ ! -s $work/game.err ]] || fail "$1: the game wrote to stderr: $(cat "$work/game.err")"
}

# The title: keys that are not the two pass by, then Ctrl+Q closes.
start_game title
wait_pixel 10 465 C0FFC0
for key in Escape Return space q w ctrl+c ctrl+shift+q alt+q; do xdotool key "$key"; done
# A move after the keys: once the recording holds it, the keys before it were taken too.
at 100 100
for _ in $(seq 50); do recorded title | grep -qx 'move 1507 1507' && break; sleep 0.1; done
recorded title | grep -qx 'move 1507 1507' || fail "title: the move after the keys is not recorded: $(recorded title)"
kill -0 "$gpid" 2>/dev/null || fail "title: the game ended on a key that is not Ctrl+Q or Ctrl+W"
[[ $(pixel 10 465) == *C0FFC0* ]] || fail "title: the screen changed on a key"
[[ -z $(recorded title | grep -Ev '^(wait|move) ') ]] || fail "title: a key was recorded as an input: $(recorded title)"
xdotool key ctrl+q
expect_closed title "Ctrl+Q"
echo "title: Escape, Return, space, q, w, Ctrl+C, Ctrl+Shift+Q, Alt+Q do nothing; Ctrl+Q closes, status 0, recording in place"

# The course, the run on: Ctrl+W closes.
start_game course
wait_pixel 10 465 C0FFC0
at 300 262
xdotool click 1
wait_pixel 8 200 00FF00  # the left wall: the course is on view
at 24 400                # the S mark: the run starts
xdotool key ctrl+w
expect_closed course "Ctrl+W"
echo "course: Ctrl+W closes during the run, status 0, recording in place"
