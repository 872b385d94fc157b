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

start_game "first start"

xprop -id "$wid" _NET_WM_NAME | grep -q '"ソロリメイズ"' || fail "caption: $(xprop -id "$wid" _NET_WM_NAME)"
xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon (48 x 48)' || fail "no 48x48 icon"
size() { window_size; }
[[ $(size) == 657x477 ]] || fail "client area $(size), want 657x477"

wait_pixel 10 465 C0FFC0  # the background

# The title keeps its size against the user: the window, resized by the server at once
# (there is no window manager), goes back.
xdotool windowsize "$wid" 800 600
wait_size 657x477

"$closer" "$wid" || fail "could not send the close command"
expect_exit "the close command"
echo "real window: caption, icon, 657x477, background, size rule, close: ok"

# --- A second run, played with the pointer: START, the course, a miss, "NO".
start_game "second start"
click 300 262
wait_pixel 8 200 00FF00  # the left wall's face
[[ $(pixel 0 200) == *'#FFFFFF'* ]] || fail "course: the left wall's bevel is $(pixel 0 200)"
at 24 400   # the S mark: the run starts
at 8 300    # the left wall: a miss
wait_pixel 8 200 C0FFC0  # the game-over screen
click 320 392  # "NO"
expect_exit "NO"
echo "real pointer: START, course, miss, NO: ok"

# --- A third run: the how-to pages to the course, and a close in the middle of the course.
start_game "third start"
click 326 360  # "操作説明"
wait_pixel 8 200 00FF00  # the how-to's picture of the course
# The how-to window keeps the size the user gives it: once the game has taken a move sent
# after the resize, it has had the resize too (the server reports them in order).
xdotool windowsize "$wid" 800 600
at 5 5
[[ $(size) == 800x600 ]] || fail "how-to: after a resize to 800x600 the window is $(size)"
for _ in 1 2 3 4 5 6 7; do
  click 588 448  # "次へ"
done
wait_pixel 627 315 FFFF80  # page 8: the P mark
click 588 448  # "スタート"
wait_size 657x477
wait_pixel 20 396 FFFF80  # the course's S mark
"$closer" "$wid" || fail "could not send the close command"
expect_exit "closing the course"
echo "real pointer: how-to pages, resize stands, course, close: ok"
