#!/usr/bin/env bash
# The game's window under a real window manager (openbox) on a private Xvfb: on the
# screens with the size rule WM_NORMAL_HINTS holds the design size as the minimum, the
# manager offers maximise (the Motif hints too, as a function and a button), a resize the
# manager lets through snaps back to the design size, and maximised the window fills the
# screen and shows the game scaled (filled_window.sh holds its pixels); restored it is the
# design size again, in the same place; on the how-to pages the same window takes any size
# and maximises; the hints change in place as the screens change.
set -u
game=$1
wmstate=$2
closer=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb openbox xdotool xprop xwininfo import convert
start_private_xvfb

start_private_openbox

start_game
# The manager has framed the window and told it so.
wait_for '[[ -n $(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep "=") ]]' 10 || fail "openbox did not frame the window"

geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x "," y " " w "x" h}'; }
hints() { xprop -id "$wid" WM_NORMAL_HINTS; }
# Every request to the manager before this one has been handled once it has kept the
# window above others and then no longer: it handles its requests in order.
wm_barrier() {
  "$wmstate" "$wid" above || fail "could not ask for above"
  wait_for 'xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE' 10 || fail "the window manager does not answer"
  "$wmstate" "$wid" -above || fail "could not ask for -above"
  wait_for '! xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE' 10 || fail "the window manager does not answer"
}
# The window commands the Motif hints let the manager offer, as words: from the functions
# (resize, maximize, ...) and the decorations (resizeh, maximize, ...). A field the hints do
# not set is all of its commands, and the "all" bit turns a field into what it leaves out.
motif() {  # functions | decorations
  local v flags funcs decos field bits names=() out=() i
  v=$(xprop -id "$wid" _MOTIF_WM_HINTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r flags funcs decos _ <<<"${v:-0,0,0}"
  if [[ $1 == functions ]]; then
    field=$((flags & 1)) bits=$((funcs)) names=(all resize move minimize maximize close)
  else
    field=$((flags & 2)) bits=$((decos)) names=(all border resizeh title menu minimize maximize)
  fi
  ((field)) || bits=1
  ((bits & 1)) && bits=$((~bits))
  for ((i = 1; i < ${#names[@]}; i++)); do ((bits & (1 << i))) && out+=("${names[i]}"); done
  echo "${out[*]}"
}

# A screen with the size rule: the design size at least, maximise offered, a resize
# undone, maximise taken and restored to the design size in its place.
view() { xprop -id "$wid" _SORORI_VIEW 2>/dev/null | sed -n 's/.*= "\(.*\)"$/\1/p'; }
expect_fixed() {
  local where=$1 h before filled
  h=$(hints)
  grep -q 'program specified minimum size: 657 by 477' <<<"$h" || fail "$where: minimum size: $h"
  xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE_HORZ || fail "$where: maximise not offered"
  [[ " $(motif functions) " == *" maximize "* ]] || fail "$where: Motif functions: $(motif functions)"
  [[ " $(motif decorations) " == *" maximize "* ]] || fail "$where: Motif decorations: $(motif decorations)"
  before=$(geometry)
  [[ $before == *" 657x477" && $(view) == "1 0 0 1" ]] || fail "$where: window $before, view $(view)"
  xdotool windowsize "$wid" 900 700
  wm_barrier
  at 5 5 && at 6 6  # and the game has had what the manager told it
  # The size snaps back (the manager may have moved the larger window to keep it on the screen).
  wait_for '[[ $(geometry) == *" 657x477" ]]' 10 || fail "$where: after a resize to 900x700 the window went from $before to $(geometry)"
  before=$(geometry)
  "$wmstate" "$wid" maximize || fail "could not ask for maximize"
  wait_for 'xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED_HORZ && [[ $(geometry) != *" 657x477" && $(view) != "1 0 0 1" ]]' 10 ||
    fail "$where: maximise left the window at $(geometry), view $(view)"
  filled="$(geometry), view $(view)"
  "$wmstate" "$wid" -maximize || fail "could not ask for -maximize"
  wait_for '! xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED && [[ $(geometry) == "$before" && $(view) == "1 0 0 1" ]]' 10 ||
    fail "$where: restored to $(geometry), view $(view), from $before"
  echo "$where: at least 657x477, maximise offered (Motif functions: $(motif functions)), a resize to 900x700" \
    "undone, maximised to $filled, restored to $before"
}

expect_fixed "title"

click 326 360  # "操作説明"
wait_pixel 8 200 00FF00  # the how-to's picture of the course
[[ $(xdotool search --onlyvisible --name 'ソロリメイズ' | head -n1) == "$wid" ]] || fail "the how-to is not in the same window"
h=$(hints)
grep -q 'program specified maximum size: 657 by 477' <<<"$h" && fail "how-to: still fixed: $h"
xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE_HORZ || fail "how-to: maximise not offered"
[[ " $(motif functions) " == *" resize "*" maximize "* ]] || fail "how-to: Motif functions: $(motif functions)"
[[ " $(motif decorations) " == *" maximize "* ]] || fail "how-to: Motif decorations: $(motif decorations)"
"$wmstate" "$wid" maximize
wait_for '[[ $(geometry) != *" 657x477" ]] && xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED_HORZ' 10 ||
  fail "how-to: maximise left the window at $(geometry), $(xprop -id "$wid" _NET_WM_STATE)"
g=$(geometry)
echo "how-to: resizable in place (Motif functions: $(motif functions)), maximised to $g"

# Restored, the how-to is its own size again; its pages lead to the course, in the same
# window, which keeps the design size.
"$wmstate" "$wid" -maximize
wait_for '! xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED && [[ $(geometry) == *" 657x477" ]]' 10 ||
  fail "how-to: restored to $(geometry), $(xprop -id "$wid" _NET_WM_STATE)"
for _ in 1 2 3 4 5 6 7 8; do
  click 588 448  # "次へ", on the last page "スタート"
done
wait_pixel 20 396 FFFF80  # the course's S mark
[[ $(xdotool search --onlyvisible --name 'ソロリメイズ' | head -n1) == "$wid" ]] || fail "the course is not in the same window"
expect_fixed "course"

# A miss on the course: the game-over screen, fixed as well.
at 24 400  # the S mark: the run starts
at 8 300   # the left wall
wait_pixel 8 200 C0FFC0  # the game-over screen
spot=$(import -window "$wid" png:- | convert - -crop 1x1+8+200 -depth 8 txt:- | tail -n1)
[[ $spot == *C0FFC0* ]] || fail "no game-over screen after the miss: $spot at (8, 200)"
expect_fixed "game over"

"$closer" "$wid" || fail "could not send the close command"
expect_exit "the close"
[[ ! -s $work/game.err ]] || fail "the game wrote to stderr: $(cat "$work/game.err")"
echo "closed: status 0, nothing on stderr"
