#!/usr/bin/env bash
# The game on Wayland: Debian's weston, headless with the pixman renderer, and the game on
# Qt's wayland platform plugin. The window opens once, titled ソロリメイズ, its app_id the
# application id (read from weston's protocol log); the title screen is on view; played
# from a scenario, the course follows in the same window; the game writes nothing to
# stderr.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
game=$1
appid=$2
require_tools weston-screenshooter convert
# --debug lets the screenshooter take pictures; WAYLAND_DEBUG=server logs every request.
WAYLAND_DEBUG=server start_private_weston --debug

shot() {
  (cd "$work" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1) || fail "no screenshot"
  mv "$work"/wayland-screenshot-*.png "$work/$1.png"
}
count() { convert "$work/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean*w*h]' info:; }

# The title at once, then START clicked after 3 s: the course.
printf 'wait 3000\nclick 4500 3930\nwait 60000\n' >"$work/start.scn"
# Under LeakSanitizer, the full unwinder: what Qt's Wayland integration leaves held at exit is
# only known by its library through it (the suppressions name them).
[[ -n ${LSAN_OPTIONS:-} ]] && export LSAN_OPTIONS="$LSAN_OPTIONS:fast_unwind_on_malloc=0"
# The headless compositor has no input devices: the game plays the scenario itself.
QT_QPA_PLATFORM=wayland "$game" --replay "$work/start.scn" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wait_for "grep -q 'set_app_id' \"\$work/weston.log\"" 10
grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$appid\")" "$work/weston.log" ||
  fail "app_id: $(grep -o 'set_app_id([^)]*)' "$work/weston.log" || echo none)"
grep -q 'xdg_toplevel@[0-9]*\.set_title("ソロリメイズ")' "$work/weston.log" ||
  fail "title: $(grep -o 'set_title([^)]*)' "$work/weston.log" || echo none)"
echo "app_id $appid, title ソロリメイズ"

# The title on view: the screen mostly its light green.
title_on_view() {
  shot title
  green=$(count title '#C0FFC0')
  ((${green%.*} > 250000))
}
wait_for title_on_view 10 || fail "title: only $green light green pixels on the screen"
walls=$(count title '#00FF00')
[[ ${walls%.*} == 0 ]] || fail "title: $walls course-wall pixels already"
echo "title on view: $green light green pixels"

# START is clicked 3 s into the scenario: the course's walls come on view.
course_on_view() {
  shot course
  walls=$(count course '#00FF00')
  ((${walls%.*} > 20000))
}
wait_for course_on_view 15 || fail "course: only $walls wall pixels after START"
toplevels=$(grep -c 'xdg_surface@[0-9]*\.get_toplevel(' "$work/weston.log")
[[ $toplevels == 1 ]] || fail "the screens opened $toplevels toplevel windows, want 1 (in place)"
echo "course after START in the same toplevel: $walls wall pixels"

kill -0 "$gpid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
[[ ! -s $work/game.err ]] || fail "the game wrote to stderr: $(cat "$work/game.err")"
echo "nothing on stderr"
