# Shared by the real-window tests (source it). Every wait is for a condition, with a deadline.
#   require_tools T...     exit 77 (skipped) unless every tool is on PATH
#   fail MESSAGE           print FAIL: MESSAGE and exit 1
#   wait_for COND SECONDS  true once the shell condition COND holds, false at the deadline
#   start_private_xvfb     a scratch folder $work, an Xvfb on a display number it picks
#                          itself (its screen $xvfb_screen, by default 1024x768x24), DISPLAY set to it, the game's data (its best run) kept
#                          in $work, never in the user's own; on exit the game ($gpid, if set) and
#                          the server are stopped and $work is removed (copied first to
#                          $keep_work_in, if set)
#   start_private_openbox  openbox on that server, waited for until it is ready, stopped with it
#   start_private_weston [ARG...]  exit 77 (skipped) without Debian's weston or Qt's wayland
#                          plugin; else a scratch folder $work, a headless weston (pixman, 1024x768,
#                          ARG... added; its stdout in $work/weston.out, stderr in weston.log) on
#                          a socket of its own in XDG_RUNTIME_DIR=$work/run, WAYLAND_DISPLAY set
#                          to it and DISPLAY unset; $wpid, the compositor; on exit the game ($gpid,
#                          if set) and the compositor are stopped and $work is removed
#   start_game [WHAT [ARG...]]  "$game" ARG... (WHAT names it in a failure) with its output in $work/game.out and game.err:
#                          $gpid, its window $wid once it shows, asked for its clock and telling it
#   ask_clock              asks the window $wid to keep its clock (it keeps none unasked)
#   clock                  the window's clock property (runtime/qt/clock_beacon.h), as
#                          "ZERO NOW NEXT X Y PRESSES RELEASES DRAWN" (sorori-replay --clock:
#                          $SORORI_REPLAY, as ctest sets it, or the one beside $game in the build)
#   at X Y                 the pointer to (X, Y) of the window; returns once the game has
#                          taken the move and drawn what it changed
#   click [X Y]            a left click (at X, Y); returns once the game has taken the
#                          release and drawn what it changed
#   game_now               the game's logical time (ms) as its clock stands now
#   wait_game_time T [SECONDS]  returns once the game's logical time has reached T, every
#                          timer due by then has run and the window has drawn it
#   settled                the game has drawn everything its last input or tick changed
#   pixel X Y              the window's pixel as #RRGGBB, now
#   pixel_in FILE X Y      a picture's pixel as RRGGBB
#   dark FILE W H X Y      the share of dark pixels in a box of a picture
#   wait_pixel X Y COLOUR [SECONDS]  fail unless the window's pixel shows COLOUR in time
#   window_size            the window's size as WxH
#   wait_size WxH [SECONDS]  fail unless the window takes that size in time
#   wait_exit [SECONDS]    true once $gpid has ended (default 5 s)
#   expect_exit WHAT [STATUS] [SECONDS]  fail unless $gpid ends with STATUS (0) in time
#
# Positions are the window's own pixels; under QT_SCALE_FACTOR, device pixels.

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

fail() { echo "FAIL: $*"; exit 1; }

# COND is evaluated here: it may use the caller's variables, not its positional parameters.
wait_for() {
  local _wait_end=$((SECONDS + $2))
  until eval "$1"; do
    ((SECONDS <= _wait_end)) || return 1
    sleep 0.02
  done
}

start_private_xvfb() {
  work=$(mktemp -d)
  xpid="" gpid=""
  trap _stop_private_xvfb EXIT
  # Xvfb writes the display number it chose to descriptor 3.
  Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1024x768x24}" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  wait_for '[[ -n $(tr -dc 0-9 <"$work/display") ]]' 10 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(tr -dc 0-9 <"$work/display")" LC_ALL=C.UTF-8 XDG_DATA_HOME=$work/data
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

_stop_private_xvfb() {
  [[ -n $gpid ]] && kill "$gpid" 2>/dev/null
  [[ -n $xpid ]] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  if [[ -n ${keep_work_in:-} ]]; then cp -r "$work" "$keep_work_in"; fi
  rm -rf "$work"
}

# Openbox on the private Xvfb, ready: it claims the screen (_NET_SUPPORTING_WM_CHECK)
# before it has set itself up, and a window mapped in between may be left unmapped and
# unmanaged; it is ready once it has published its theme and its (empty) client list, the
# last of its start. Stopped with the Xvfb.
start_private_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wmpid=$!
  trap 'kill $wmpid 2>/dev/null; _stop_private_xvfb' EXIT
  wait_for "xprop -root _NET_SUPPORTING_WM_CHECK _OB_THEME _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -c -e 'window id' -e '_OB_THEME(' -e '_NET_CLIENT_LIST_STACKING(' | grep -qx 3" 10 ||
    fail "openbox did not start: $(cat "$work/openbox.log")"
}

start_private_weston() {
  require_tools weston
  [[ -n $(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n1) ]] ||
    { echo "skipped: Qt's wayland plugin (qt6-wayland) is not installed"; exit 77; }
  work=$(mktemp -d)
  wpid="" gpid=""
  trap _stop_private_weston EXIT
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  local socket=sorori-wayland-$$
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" \
    --idle-time=0 "$@" >"$work/weston.out" 2>"$work/weston.log" &
  wpid=$!
  wait_for '[[ -S $XDG_RUNTIME_DIR/$socket ]]' 20 || fail "weston did not start: $(tail -n 5 "$work/weston.log")"
  export WAYLAND_DISPLAY=$socket
}

_stop_private_weston() {
  [[ -n $gpid ]] && kill "$gpid" 2>/dev/null
  [[ -n $wpid ]] && kill "$wpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

start_game() {
  local what=${1:-the game}
  (($#)) && shift
  "$game" "$@" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  wid=$(timeout 15 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
  [[ -n $wid ]] || fail "$what: no window named ソロリメイズ appeared ($(head -c 300 "$work/game.err"); game $(kill -0 "$gpid" 2>/dev/null && echo running || echo gone); windows so named: $(xdotool search --name 'ソロリメイズ' 2>&1 | tr '\n' ' '); $(xwininfo -root -tree 2>&1 | grep -c 'ソロリメイズ') in the tree: $(xwininfo -root -tree 2>&1 | grep 'ソロリメイズ' | head -3))"
  ask_clock || fail "$what: could not ask the window for its clock"
  wait_for '[[ -n $(clock) ]]' 10 || fail "$what: the window tells no clock"
}

# The game keeps its clock only for a reader that asks, on its window.
ask_clock() { xprop -id "$wid" -f _SORORI_CLOCK_WANTED 32c -set _SORORI_CLOCK_WANTED 1; }

# The game's clock, on the window its own window names in _SORORI_CLOCK_WINDOW, read by
# the replayer's own parser.
clock() {
  "${SORORI_REPLAY:-$(dirname "$game")/../../tools/replay/sorori-replay}" --clock "$wid" 2>/dev/null
}

# The window has the pointer at device pixel ($1, $2) and has drawn what that changed. The
# window tells its own pixels, which under a scale factor a device pixel falls within.
_taken_at() {
  clock | awk -v x="$1" -v y="$2" -v r="${QT_SCALE_FACTOR:-1}" '
    function near(a, b) { return a - b < 1 && b - a < 1 }
    { exit !(near($4, x / r) && near($5, y / r) && $8 == 1) }'
}

at() {
  xdotool mousemove --window "$wid" "$1" "$2"
  local _ax=$1 _ay=$2
  # A window that has gone (the game ended) takes nothing more.
  wait_for '_taken_at "$_ax" "$_ay" || ! kill -0 "$gpid" 2>/dev/null' 10 ||
    fail "the game did not take the move to ($1, $2): $(clock)"
}

click() {
  (($# == 2)) && at "$1" "$2"
  local _released
  _released=$(clock | awk '{ print $7 }')
  xdotool click 1
  wait_for '[[ $(clock | awk -v r="$_released" "{ print (\$7 > r && \$8 == 1) }") == 1 ]] || ! kill -0 "$gpid" 2>/dev/null' 10 ||
    fail "the game did not take the click: $(clock)"
}

settled() { [[ $(clock | awk '{ print $8 }') == 1 ]]; }

game_now() {
  python3 -c 'import sys, time; print(int(time.monotonic() * 1000) - int(sys.argv[1]))' "$(clock | awk '{ print $1 }')"
}
wait_game_time() {
  local _gt=$1
  wait_for '(( $(game_now) >= _gt )) && clock | awk -v t="$_gt" "{ exit !((\$3 < 0 || \$3 > t) && \$8 == 1) }"' "${2:-60}" ||
    fail "the game's time did not reach $_gt ms: $(clock)"
}

pixel() {
  import -window "$wid" "$work/now.png" 2>/dev/null &&
    convert "$work/now.png" -crop 1x1+"$1"+"$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'
}
pixel_in() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
dark() { convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:; }

wait_pixel() {
  local _px=$1 _py=$2 _pwant=${3#\#}
  wait_for '[[ $(pixel "$_px" "$_py") == "#$_pwant" ]]' "${4:-10}" ||
    fail "pixel ($_px, $_py) is $(pixel "$_px" "$_py"), want #$_pwant"
}

window_size() { xwininfo -id "$wid" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}'; }
wait_size() {
  local _swant=$1
  wait_for '[[ $(window_size) == "$_swant" ]]' "${2:-10}" || fail "the window is $(window_size), want $_swant"
}

wait_exit() { wait_for '! kill -0 "$gpid" 2>/dev/null' "${1:-5}"; }

expect_exit() {
  local what=$1 want=${2:-0}
  wait_exit "${3:-5}" || fail "the game did not end after $what"
  wait "$gpid"
  local rc=$?
  gpid=""
  [[ $rc == "$want" ]] || fail "exit status $rc after $what, want $want; stderr: $(head -c 500 "$work/game.err")"
}
