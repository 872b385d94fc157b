# Shared by the real-window tests (source it): a private X server for one test run.
#   require_tools T...    exit 77 (skipped) unless every tool is on PATH
#   fail MESSAGE          print FAIL: MESSAGE and exit 1
#   start_private_xvfb    a scratch folder $work, an Xvfb on a display number it picks
#                         itself, DISPLAY set to it; on exit the game ($gpid, if set) and
#                         the server are stopped and $work is removed (copied first to
#                         $keep_work_in, if set)

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

fail() { echo "FAIL: $*"; exit 1; }

start_private_xvfb() {
  work=$(mktemp -d)
  xpid="" gpid=""
  trap _stop_private_xvfb EXIT
  # Xvfb writes the display number it chose to descriptor 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  local disp=""
  for _ in $(seq 100); do
    disp=$(tr -dc 0-9 <"$work/display")
    [[ -n $disp ]] && break
    sleep 0.05
  done
  [[ -n $disp ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$disp" LC_ALL=C.UTF-8
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

_stop_private_xvfb() {
  [[ -n $gpid ]] && kill "$gpid" 2>/dev/null
  [[ -n $xpid ]] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  if [[ -n ${keep_work_in:-} ]]; then cp -r "$work" "$keep_work_in"; fi
  rm -rf "$work"
}
