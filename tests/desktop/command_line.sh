#!/usr/bin/env bash
# The game executable's command line: --help and --version print and exit 0 without a
# display; an unknown option or argument gets one line and status 2, before or after
# the toolkit has taken its own options; the toolkit's -platform and -display work.
set -u
game=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool

nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

for opt in --help --version "-platform offscreen --help" "-qwindowtitle x --version"; do
  out=$("${nodisplay[@]}" "$game" $opt 2>"${TMPDIR:-/tmp}/sorori-cl.err")
  rc=$?
  err=$(cat "${TMPDIR:-/tmp}/sorori-cl.err"); rm -f "${TMPDIR:-/tmp}/sorori-cl.err"
  [[ $rc == 0 ]] || fail "$opt: exit status $rc, want 0 ($err)"
  [[ -z $err ]] || fail "$opt: stderr: $err"
  case $opt in
    *--help) [[ $out == "Usage: sorori-maze "* && $out == *--version* ]] || fail "$opt: $out" ;;
    *--version) [[ $out =~ ^sorori-maze\ [0-9]+\.[0-9]+\.[0-9]+$'\n'Copyright ]] || fail "$opt: $out" ;;
  esac
done
echo "--help, --version: printed, status 0, no display needed"

# Refused: status 2, exactly one line on stderr naming the argument, nothing on stdout.
refused() {
  local want=$1; shift
  local out err rc
  out=$("$@" 2>"${TMPDIR:-/tmp}/sorori-cl.err")
  rc=$?
  err=$(cat "${TMPDIR:-/tmp}/sorori-cl.err"); rm -f "${TMPDIR:-/tmp}/sorori-cl.err"
  [[ $rc == 2 ]] || fail "$*: exit status $rc, want 2 ($err)"
  [[ -z $out ]] || fail "$*: stdout: $out"
  [[ $(printf '%s\n' "$err" | wc -l) == 1 ]] || fail "$*: want one line, got: $err"
  [[ $err == "sorori-maze: "*"$want"* ]] || fail "$*: message: $err"
}
refused 'unknown option "--fullscreen"' "${nodisplay[@]}" "$game" --fullscreen
refused 'unknown option "--fullscreen"' env QT_QPA_PLATFORM=offscreen "$game" --fullscreen
refused 'unknown option "-fullscreen"' "${nodisplay[@]}" "$game" -platform offscreen -fullscreen
refused 'unexpected argument "course"' "${nodisplay[@]}" "$game" -platform offscreen course
refused "'--help' takes no value" "${nodisplay[@]}" "$game" --help=yes -platform offscreen
echo "unknown options and arguments: one line, status 2"

# The toolkit's own options: -platform chooses the platform, -display the X server.
# Up on the offscreen platform once its recording has begun (the file and its header).
rec=$(mktemp -d)
"${nodisplay[@]}" "$game" -platform offscreen --record "$rec/run.scn" >/dev/null 2>&1 &
gpid=$!
wait_for '[[ -n $(cat "$rec"/run.scn.part-* 2>/dev/null) ]] || ! kill -0 "$gpid" 2>/dev/null' 10
kill -0 "$gpid" 2>/dev/null || { wait "$gpid"; fail "-platform offscreen: the game ended with $?"; }
[[ -n $(cat "$rec"/run.scn.part-* 2>/dev/null) ]] || fail "-platform offscreen: the game did not start its recording"
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
rm -rf "$rec"

start_private_xvfb
good=$DISPLAY
env DISPLAY=:9876 "$game" -display "$good" >/dev/null 2>"$work/game.err" &
gpid=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
[[ -n $wid ]] || fail "-display $good: no window there ($(cat "$work/game.err"))"
echo "-platform and -display reach the toolkit: ok"
