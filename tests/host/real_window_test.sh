#!/usr/bin/env bash
# The game in a real X window on a private Xvfb: caption, 48x48 icon, 657x477 client
# area, the light green background on screen, the title's size snapping back, the close
# command ending the program with status 0; a lost run played with the real pointer
# ending by "NO" with status 0; and no display giving one line and status 1.
set -u
game=$1
closer=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xprop xwininfo import convert

# --- No display at all, and a display that cannot be opened.
for how in "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM" "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9876"; do
  err=$($how "$game" 2>&1 >/dev/null)
  rc=$?
  [[ $rc == 1 ]] || fail "$how: exit status $rc, want 1"
  [[ $(printf '%s\n' "$err" | wc -l) == 1 ]] || fail "$how: want one line on stderr, got: $err"
  [[ $err == sorori-maze:* ]] || fail "$how: unexpected message: $err"
done
echo "no display: one line, status 1: $err"

# --- A private X server.
start_private_xvfb

# Starts the game as a user does and finds its window.
start_game() {
  "$game" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
  [[ -n $wid ]] || fail "no window named ソロリメイズ appeared ($1)"
}
# The game must end by itself within 5 s, with exit status 0.
expect_exit0() {
  for _ in $(seq 50); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "the game did not end after $1"
  wait "$gpid"
  local rc=$?
  gpid=""
  [[ $rc == 0 ]] || fail "exit status $rc after $1, want 0; stderr: $(cat "$work/game.err")"
}

start_game "first start"

xprop -id "$wid" _NET_WM_NAME | grep -q '"ソロリメイズ"' || fail "caption: $(xprop -id "$wid" _NET_WM_NAME)"
xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon (48 x 48)' || fail "no 48x48 icon"
size() { xwininfo -id "$wid" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}'; }
[[ $(size) == 657x477 ]] || fail "client area $(size), want 657x477"

sleep 0.5
import -window "$wid" "$work/shot.png" || fail "no screenshot"
pixel=$(convert "$work/shot.png" -crop 1x1+10+465 -depth 8 txt:- | tail -n1)
[[ $pixel == *C0FFC0* ]] || fail "background spot: $pixel"

# The title keeps its size against the user.
xdotool windowsize "$wid" 800 600
sleep 0.5
[[ $(size) == 657x477 ]] || fail "after a resize to 800x600 the window is $(size)"

"$closer" "$wid" || fail "could not send the close command"
expect_exit0 "the close command"
echo "real window: caption, icon, 657x477, background, size rule, close: ok"

# --- A second run, played with the pointer: START, the course, a miss, "NO".
start_game "second start"
at() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.15; }
pixel() { import -window "$wid" "$work/shot.png" && convert "$work/shot.png" -crop 1x1+"$1"+"$2" -depth 8 txt:- | tail -n1; }
at 300 262
xdotool click 1
sleep 0.5
[[ $(pixel 8 200) == *'#00FF00'* ]] || fail "course: the left wall's face is $(pixel 8 200)"
[[ $(pixel 0 200) == *'#FFFFFF'* ]] || fail "course: the left wall's bevel is $(pixel 0 200)"
at 24 400   # the S mark: the run starts
at 8 300    # the left wall: a miss
sleep 0.3
[[ $(pixel 8 200) == *'#C0FFC0'* ]] || fail "no game-over screen after the miss"
at 320 392  # "NO"
xdotool click 1
expect_exit0 "NO"
echo "real pointer: START, course, miss, NO: ok"

# --- A third run: the how-to pages to the course, and a close in the middle of the course.
start_game "third start"
at 326 360  # "操作説明"
xdotool click 1
sleep 0.5
[[ $(pixel 8 200) == *'#00FF00'* ]] || fail "how-to: no picture of the course ($(pixel 8 200))"
# The how-to window keeps the size the user gives it.
xdotool windowsize "$wid" 800 600
sleep 0.5
[[ $(size) == 800x600 ]] || fail "how-to: after a resize to 800x600 the window is $(size)"
for _ in 1 2 3 4 5 6 7; do
  at 588 448  # "次へ"
  xdotool click 1
done
sleep 0.3
[[ $(pixel 627 315) == *"#FFFF80"* ]] || fail "page 8: the P mark is $(pixel 627 315)"
at 588 448  # "スタート"
xdotool click 1
sleep 0.5
[[ $(size) == 657x477 ]] || fail "course after the how-to: the window is $(size)"
[[ $(pixel 20 396) == *'#FFFF80'* ]] || fail "course: no S mark after the how-to ($(pixel 20 396))"
"$closer" "$wid" || fail "could not send the close command"
expect_exit0 "closing the course"
echo "real pointer: how-to pages, resize stands, course, close: ok"
