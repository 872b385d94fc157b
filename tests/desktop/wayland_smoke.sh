#!/usr/bin/env bash
# The game on Wayland: Debian's weston, headless with the pixman renderer, and the game on
# Qt's wayland platform plugin. The window opens once, titled ソロリメイズ, its app_id the
# application id (read from weston's protocol log); the title screen is on view; played
# from a scenario, the course follows in the same window; the game writes nothing to
# stderr.
set -u
game=$1
appid=$2
fail() { echo "FAIL: $*"; exit 1; }
for t in weston weston-screenshooter convert; do
  command -v "$t" >/dev/null || { echo "skipped: $t is not installed"; exit 77; }
done
[[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ||
   -n $(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n1) ]] ||
  { echo "skipped: Qt's wayland plugin (qt6-wayland) is not installed"; exit 77; }

work=$(mktemp -d)
wpid="" gpid=""
cleanup() {
  [[ -n $gpid ]] && kill "$gpid" 2>/dev/null
  [[ -n $wpid ]] && kill "$wpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=sorori-wayland-$$
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# --debug lets the screenshooter take pictures; WAYLAND_DEBUG=server logs every request.
WAYLAND_DEBUG=server weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
  --socket="$socket" --idle-time=0 --debug >"$work/weston.out" 2>"$work/weston.log" &
wpid=$!
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/$socket ]] && break; sleep 0.05; done
[[ -S $XDG_RUNTIME_DIR/$socket ]] || fail "weston did not start: $(tail -n 5 "$work/weston.log")"
export WAYLAND_DISPLAY=$socket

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
for _ in $(seq 100); do grep -q 'set_app_id' "$work/weston.log" && break; sleep 0.05; done
grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$appid\")" "$work/weston.log" ||
  fail "app_id: $(grep -o 'set_app_id([^)]*)' "$work/weston.log" || echo none)"
grep -q 'xdg_toplevel@[0-9]*\.set_title("ソロリメイズ")' "$work/weston.log" ||
  fail "title: $(grep -o 'set_title([^)]*)' "$work/weston.log" || echo none)"
echo "app_id $appid, title ソロリメイズ"

sleep 1.5
shot title
green=$(count title '#C0FFC0')
[[ ${green%.*} -gt 250000 ]] || fail "title: only $green light green pixels on the screen"
walls=$(count title '#00FF00')
[[ ${walls%.*} == 0 ]] || fail "title: $walls course-wall pixels already"
echo "title on view: $green light green pixels"

sleep 3
shot course
walls=$(count course '#00FF00')
[[ ${walls%.*} -gt 20000 ]] || fail "course: only $walls wall pixels after START"
toplevels=$(grep -c 'xdg_surface@[0-9]*\.get_toplevel(' "$work/weston.log")
[[ $toplevels == 1 ]] || fail "the screens opened $toplevels toplevel windows, want 1 (in place)"
echo "course after START in the same toplevel: $walls wall pixels"

kill -0 "$gpid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
[[ ! -s $work/game.err ]] || fail "the game wrote to stderr: $(cat "$work/game.err")"
echo "nothing on stderr"
