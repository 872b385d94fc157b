#!/usr/bin/env bash
# The compositor going away under the game on Wayland (Debian's weston, headless): the
# recording takes its name, one line says so, status 1, as when the X server goes away.
# Qt reads the Wayland connection on a thread of its own, which sees the break first.
#   record_endings_wayland.sh GAME SORORI-SCRIPT
set -u
game=$1 script=$2
fail() { echo "FAIL: $*"; exit 1; }
command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
[[ -n $(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n1) ]] ||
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
# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, failing after SECONDS.
wait_for() {
  local seconds=$1 what=$2; shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || fail "$what: not within $seconds s"
    sleep 0.02
  done
}
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=sorori-wayland-$$
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" \
  --idle-time=0 >"$work/weston.out" 2>"$work/weston.log" &
wpid=$!
socket_there() { [[ -S $XDG_RUNTIME_DIR/$socket ]]; }
wait_for 20 "weston starts" socket_there

# The headless compositor has no input devices: the game plays a move itself and then
# stands still.
printf 'wait 100\nmove 300 300\nwait 100\n' >"$work/move.scn"
file=$work/lost.scn
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$game" --record "$file" --replay "$work/move.scn" \
  >"$work/game.out" 2>"$work/game.err" &
gpid=$!
recorded() { grep -q '^move 300 300$' "$file".part-* 2>/dev/null; }
wait_for 20 "the move is recorded" recorded
kill "$wpid"
ended() { ! kill -0 "$gpid" 2>/dev/null; }
wait_for 20 "the game ends" ended
wait "$gpid"; rc=$?
gpid=""
[[ $rc == 1 ]] || fail "exit status $rc, want 1 ($(cat "$work/game.err"))"
err=$(grep -v '^QStandardPaths' "$work/game.err")
[[ $err == "sorori-maze: the connection to the display was lost; the recording is in \"$file\"" ]] ||
  fail "stderr: $err"
[[ -f $file ]] || fail "the recording is not in place: $(ls "$work")"
compgen -G "$file.part-*" >/dev/null && fail "a temporary file is left: $(ls "$work")"
# A compositor that goes away may first tell the game the pointer left its surface: that
# leave is the one other move a truthful recording may end with.
[[ $(grep '^move ' "$file" | sed '2{/^move -1 -1$/d}') == "move 300 300" ]] ||
  fail "the move is not recorded alone: $(cat "$file")"
"$script" --summary "$file" >/dev/null || fail "the recording is no scenario"
echo "the compositor gone: the recording in place, one line, status 1: ok"
