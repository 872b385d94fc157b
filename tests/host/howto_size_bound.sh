#!/usr/bin/env bash
# The how-to screen keeps the size the user gives it, but only up to the screen's available
# area: a resize to 32767 x 32767 (the largest an X window can be) leaves the window at the
# bound, the game's memory near what it was at the design size, and the pages still
# answer clicks.
#   howto_size_bound.sh GAME
set -u
game=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xwininfo

start_private_xvfb  # a 1024 x 768 screen, no window manager: nothing else bounds the window

start_game
size() { window_size; }
kb() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$gpid/status"; }

click 326 360  # "操作説明"
wait_pixel 8 200 00FF00  # the how-to's picture of the course
[[ $(size) == 657x477 ]] || fail "how-to: the window is $(size), want 657x477"
design_rss=$(kb VmRSS)

xdotool windowsize "$wid" 32767 32767 || fail "xdotool could not resize the window"
# The window goes back inside its bound, and the game draws it there.
wait_for '[[ $(size) == 1024x768 ]] && settled' 15 ||
  fail "after a resize to 32767x32767 the window is $(size), want the screen's 1024x768"
kill -0 "$gpid" 2>/dev/null || fail "the game ended after the resize; stderr: $(cat "$work/game.err")"
peak=$(kb VmHWM) rss=$(kb VmRSS)
echo "how-to at 657x477: ${design_rss} kB resident; after the resize to 32767x32767: ${rss} kB, peak ${peak} kB"
((peak < 3 * design_rss)) || fail "the peak resident memory ${peak} kB is over three times the ${design_rss} kB at the design size"

# A size inside the bound still stands.
xdotool windowsize "$wid" 900 700
at 5 5  # once the game has taken a move sent after the resize, it has had the resize
[[ $(size) == 900x700 ]] || fail "after a resize to 900x700 the window is $(size)"

# The pages still answer: through the eight pages to the course, which takes its design size.
for _ in 1 2 3 4 5 6 7 8; do
  click 588 448  # "次へ", on the last page "スタート"
done
wait_for '[[ $(size) == 657x477 ]]' 10 || fail "the pages did not lead to the course: the window is $(size)"
kill "$gpid"
wait "$gpid" 2>/dev/null
gpid=""
[[ -s $work/game.err ]] && fail "the game wrote to stderr: $(head -c 500 "$work/game.err")"
echo "how-to: bounded by the screen, memory flat, pages answer: ok"
