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
    *--help) [[ $out == "usage: sorori-maze "* && $out == *--version* ]] || fail "$opt: $out" ;;
    *--version) [[ $out =~ ^sorori-maze\ [0-9]+\.[0-9]+\.[0-9]+$'\n'Copyright ]] || fail "$opt: $out" ;;
  esac
done
echo "--help, --version: printed, status 0, no display needed"
for opt in --help --version; do
  "${nodisplay[@]}" "$game" $opt >/dev/full 2>/dev/null
  rc=$?
  [[ $rc == 3 ]] || fail "$opt onto a full disk: exit status $rc, want 3 (the status of a failed write)"
done

# The manual page's options, each in --help.
help=$("${nodisplay[@]}" "$game" --help)
page="$(dirname "${BASH_SOURCE[0]}")/../../desktop/sorori-maze.6.in"
options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | grep -E '^\.B[IR]? ' | grep -oE '\\-\\-[a-z-]+' | sed 's/\\//g' | sort -u)
[[ -n $options ]] || fail "no options found in $page"
for option in $options; do
  [[ $help == *"  $option"* || $help == *", $option"* ]] || fail "the manual page names $option, --help does not"
done
echo "--help names every option of the manual page: $(echo $options)"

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
refused "option '--help' takes no value" "${nodisplay[@]}" "$game" --help=yes -platform offscreen
refused "option '--submit' needs the board's http:// or https:// address" "${nodisplay[@]}" "$game" --submit ftp://x
refused "option '--submit' sends a run and exits: not with --replay" "${nodisplay[@]}" "$game" --submit http://x --replay r.scn
refused "option '--player' is only for --submit" "${nodisplay[@]}" "$game" --player あき
# What the toolkit takes is not the game's, even where the game would read it as a value.
refused "option '--record' needs a value" env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
  timeout 20 "$game" --record -reverse
# What the toolkit was given and did not take (X11's -display on the offscreen platform) is
# refused in the same words.
refused 'unknown option "-display"' env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
  timeout 20 "$game" -display :0
# With no display at all, the toolkit's options are still set apart first, so what is left is
# refused for what it is, and a command line without fault finds no display.
refused 'unknown option "-fullscreen"' "${nodisplay[@]}" "$game" -qwindowtitle x -fullscreen
err=$("${nodisplay[@]}" "$game" -qwindowtitle x 2>&1 >/dev/null)
rc=$?
[[ $rc == 1 && $err == "sorori-maze: cannot open a window: no graphical display is available" ]] ||
  fail "-qwindowtitle x without a display: status $rc, $err"
echo "unknown options and arguments: one line, status 2"

# A value of the toolkit's option that looks like the game's is the toolkit's: the game
# plays (a replayed close ends it) and prints no help.
scn=$(mktemp)
printf 'wait 40\nmove 4920 3960\nwait 16\nclose\n' >"$scn"
out=$("${nodisplay[@]}" timeout 20 "$game" -platform offscreen -qwindowtitle --help --replay "$scn" 2>/dev/null)
rc=$?
rm -f "$scn"
[[ $rc == 0 && -z $out ]] || fail "-qwindowtitle --help: status $rc, stdout: ${out:0:80}"
echo "a toolkit option's value is the toolkit's: ok"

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

# Every option of the window system the game sets apart for the toolkit is one the toolkit
# (xcb, on the private X server) takes: the game plays (a replayed close ends it) and
# refuses none of them as left over.
printf 'wait 40\nmove 4920 3960\nwait 16\nclose\n' >"$work/close.scn"
toolkit_rows=(
  "-platform xcb" "-platformpluginpath /nonexistent" "-platformtheme none" "-plugin none"
  "-qwindowgeometry 400x300" "-qwindowicon none" "-qwindowtitle x" "-session none" "-reverse"
  "-testability" "-qmljsdebugger=port:0" "-qmljsdebugger port:0" "-style fusion" "-style=fusion"
  "-stylesheet /dev/null" "-stylesheet=/dev/null" "-widgetcount" "-qdevel" "-qdebug"
  "-display $good" "-geometry 400x300" "-title x" "-icon none" "-name sorori" "-visual 0x21"
  "-nograb" "-dograb" "--reverse" "--platform xcb" "--style=fusion"
)
for row in "${toolkit_rows[@]}"; do
  read -r -a toolkit_args <<<"$row"
  err=$(timeout 20 "$game" "${toolkit_args[@]}" --replay "$work/close.scn" 2>&1 >/dev/null)
  rc=$?
  [[ $rc == 0 ]] || fail "$row: status $rc, want 0 (the toolkit takes it): $err"
done
echo "the toolkit takes every option set apart for it: ${#toolkit_rows[@]} rows"
