#!/usr/bin/env bash
# The game's window under a real window manager (openbox) on a private Xvfb: on the
# screens with the size rule WM_NORMAL_HINTS holds the design size as both minimum and
# maximum, the manager offers no resize, maximise or fullscreen (nor do the Motif hints
# offer a resize or a maximise, as functions or as decorations), and asking for them
# neither moves nor resizes the window; on the how-to pages the same window is resizable
# and maximises; the hints change in place as the screens change.
set -u
game=$1
wmstate=$2
closer=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb openbox xdotool xprop xwininfo import convert
start_private_xvfb

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wmpid=$!
trap 'kill $wmpid 2>/dev/null; _stop_private_xvfb' EXIT
# Openbox claims the screen (_NET_SUPPORTING_WM_CHECK) before it has set itself up; a window
# mapped in between may be left unmapped and unmanaged. It is ready once it has published its
# theme and its (empty) client list, the last of its start.
wait_for "xprop -root _NET_SUPPORTING_WM_CHECK _OB_THEME _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -c -e 'window id' -e '_OB_THEME(' -e '_NET_CLIENT_LIST_STACKING(' | grep -qx 3" 10 ||
  fail "openbox did not start: $(cat "$work/openbox.log")"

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

# A screen with the size rule: fixed hints, nothing offered, maximise and fullscreen refused.
expect_fixed() {
  local where=$1 h before
  h=$(hints)
  grep -q 'program specified minimum size: 657 by 477' <<<"$h" || fail "$where: minimum size: $h"
  grep -q 'program specified maximum size: 657 by 477' <<<"$h" || fail "$where: maximum size: $h"
  local actions
  actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
  for a in _NET_WM_ACTION_RESIZE _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT; do
    grep -q "$a" <<<"$actions" && fail "$where: the window manager offers $a"
  done
  # ... and the Motif hints, which managers and Qt's Wayland decoration draw buttons by,
  # offer neither a resize nor a maximise (the window still moves, minimises and closes).
  [[ $(motif functions) == "move minimize close" ]] || fail "$where: Motif functions: $(motif functions)"
  [[ " $(motif decorations) " != *" maximize "* && " $(motif decorations) " != *" resizeh "* ]] ||
    fail "$where: Motif decorations: $(motif decorations)"
  before=$(geometry)
  [[ $before == *" 657x477" ]] || fail "$where: window $before"
  for how in maximize fullscreen; do
    "$wmstate" "$wid" "$how" || fail "could not ask for $how"
    wm_barrier
    at 5 5 && at 6 6  # and the game has had what the manager told it
    [[ $(geometry) == "$before" ]] || fail "$where: after $how the window went from $before to $(geometry)"
  done
  xdotool windowsize "$wid" 900 700
  wm_barrier
  at 5 5 && at 6 6
  [[ $(geometry) == "$before" ]] || fail "$where: after a resize to 900x700 the window went from $before to $(geometry)"
  echo "$where: hints 657x477..657x477, no resize or maximise offered (Motif functions: $(motif functions);" \
    "decorations: $(motif decorations)), maximise/fullscreen/resize refused: window stays at $before"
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

# The how-to pages lead to the course, in the same window, fixed again: the window
# leaves the maximised state and takes the design size.
for _ in 1 2 3 4 5 6 7 8; do
  click 588 448  # "次へ", on the last page "スタート"
done
wait_pixel 20 396 FFFF80  # the course's S mark
wait_for '! xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED' 10
[[ $(xdotool search --onlyvisible --name 'ソロリメイズ' | head -n1) == "$wid" ]] || fail "the course is not in the same window"
xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED && fail "course: still maximised: $(xprop -id "$wid" _NET_WM_STATE)"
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
