#!/usr/bin/env bash
# The game's window maximised and full screen under a real window manager (openbox) on a
# private Xvfb: every screen (title, how-to, course at rest and among the crosses, game
# over, clear) is drawn at the largest step of 1/40 that fits, centred on the plain border,
# each device pixel showing the design pixel the one pixel rule gives it at that scale
# (held against the same instants shot at the game's own size); the stored winning run,
# played through the same scale, wins in the maximised window; F11 goes full screen and
# back; restored, the window is its own size again.
#   filled_window.sh GAME XTEST-REPLAYER WM-STATE COMPARE WINNING.scn SCREENS.scn
set -u
game=$1 xreplay=$2 wmstate=$3 compare=$4 win=$5 screens=$6
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb openbox xdotool xprop xwininfo
start_private_xvfb
start_private_openbox

start_game
wait_for '[[ -n $(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep "=") ]]' 10 || fail "openbox did not frame the window"
view() { xprop -id "$wid" _SORORI_VIEW 2>/dev/null | sed -n 's/.*= "\(.*\)"$/\1/p'; }
state() { xprop -id "$wid" _NET_WM_STATE; }
[[ $(view) == "1 0 0 1" ]] || fail "at its own size the window's view is $(view)"
[[ $(window_size) == 657x477 ]] || fail "the window is $(window_size)"

# Both scenarios shot at the game's own size first.
mkdir -p "$work/plain" "$work/plain-screens"
"$xreplay" --pid "$gpid" --shots "$work/plain" "$win" >/dev/null || fail "the winning run at the game's own size"
"$xreplay" --pid "$gpid" --shots "$work/plain-screens" "$screens" >/dev/null || fail "the screens at the game's own size"
# The screens ended on the game over; the title again in a new game, with no best kept, so
# that the maximised window's win is a new best.
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
rm -f "$XDG_DATA_HOME/sorori-maze/best.scn"
start_game "the game again"
wait_for '[[ -n $(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep "=") ]]' 10 || fail "openbox did not frame the new window"

# Every shot of `dir` held against its plain twin under the view the window tells.
compare_all() {
  local what=$1 dir=$2 twin=$3 v=${4:-$(view)} n=0 shot out
  read -r ratio ox oy dpr <<<"$v"
  for shot in "$dir"/shot-*.ppm; do
    n=$((n + 1))
    out=$("$compare" "$twin/$(basename "$shot")" "$shot" "$ratio" "$ox" "$oy" 303030) ||
      fail "$what, $(basename "$shot") at view $v: $out"
    echo "  $(basename "$shot"): $out"
  done
  ((n > 0)) || fail "$what: no shots"
}
filled_check() {
  local what=$1 v
  v=$(view)
  read -r ratio ox oy dpr <<<"$v"
  awk -v r="$ratio" 'BEGIN { s = r * 40; exit !(r > 1 && s == int(s + 1e-9)) }' || fail "$what: the view is $v"
  echo "$what: $(window_size), the game at $ratio from ($ox, $oy)"
}

# Maximised by the window manager: the game as large as fits, and the winning run wins.
"$wmstate" "$wid" maximize
wait_for 'state | grep -q MAXIMIZED_HORZ && [[ $(view) != "1 0 0 1" ]]' 10 || fail "not maximised: $(state); view $(view)"
filled_check "maximised"
mkdir -p "$work/max" "$work/max-screens"
"$xreplay" --pid "$gpid" --shots "$work/max" "$win" >/dev/null || fail "the winning run in the maximised window"
wait_for 'grep -q "a new best run" "$work/game.err"' 10 || fail "the run won no best in the maximised window: $(cat "$work/game.err")"
compare_all "maximised, the winning run" "$work/max" "$work/plain"
"$xreplay" --pid "$gpid" --shots "$work/max-screens" "$screens" >/dev/null || fail "the screens in the maximised window"
compare_all "maximised, the screens" "$work/max-screens" "$work/plain-screens"
[[ -n ${shots_in:-} ]] && cp "$work"/max/shot-3.ppm "$shots_in/maximised-course.ppm" && cp "$work"/max-screens/shot-1.ppm "$shots_in/maximised-howto.ppm"

# Restored: its own size, the view plain again (the game over is a fixed screen).
"$wmstate" "$wid" -maximize
wait_for '! state | grep -q MAXIMIZED && [[ $(window_size) == 657x477 && $(view) == "1 0 0 1" ]]' 10 ||
  fail "restored: $(window_size), $(state), view $(view)"
echo "restored: 657x477, view $(view)"

# F11: full screen, and back.
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --clearmodifiers F11
wait_for 'state | grep -q FULLSCREEN && [[ $(view) != "1 0 0 1" ]]' 10 || fail "F11 did not go full screen: $(state); view $(view)"
filled_check "full screen (F11)"
full_view=$(view)
click_yes=$(mktemp -p "$work" XXXX.scn)
printf 'click 4920 4320\nwait 600\ndump\n' >"$click_yes"  # "YES": a fresh course
mkdir -p "$work/full" "$work/plain-yes"
"$xreplay" --pid "$gpid" --shots "$work/full" "$click_yes" >/dev/null || fail "YES in the full-screen window"
[[ -n ${shots_in:-} ]] && cp "$work"/full/shot-1.ppm "$shots_in/full-screen-course.ppm"
xdotool key --clearmodifiers F11
wait_for '! state | grep -q FULLSCREEN && [[ $(window_size) == 657x477 && $(view) == "1 0 0 1" ]]' 10 ||
  fail "F11 again: $(window_size), $(state), view $(view)"
# The same fresh course at the game's own size is the twin of the full-screen shot.
cp "$work/plain-screens/shot-2.ppm" "$work/plain-yes/shot-1.ppm"
compare_all "full screen, a fresh course after YES" "$work/full" "$work/plain-yes" "$full_view"
echo "F11 again: 657x477, view $(view)"
