#!/usr/bin/env bash
# The compositor going away under the game on Wayland (Debian's weston, headless): the
# recording takes its name, one line says so, status 1, as when the X server goes away.
# Qt reads the Wayland connection on a thread of its own, which sees the break first.
#   record_endings_wayland.sh GAME SORORI-SCRIPT
set -u
game=$1 script=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
start_private_weston

# The headless compositor has no input devices: the game plays a move itself and then
# stands still.
printf 'wait 100\nmove 300 300\nwait 100\n' >"$work/move.scn"
file=$work/lost.scn
QT_QPA_PLATFORM=wayland "$game" --record "$file" --replay "$work/move.scn" \
  >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wait_for 'grep -q "^move 300 300$" "$file".part-* 2>/dev/null' 20 || fail "the move is recorded: not within 20 s"
kill "$wpid"
wait_for '! kill -0 "$gpid" 2>/dev/null' 20 || fail "the game ends: not within 20 s"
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
