#!/usr/bin/env bash
# The game's --record, --force and --replay on bad input: each is one line on stderr and
# its status (2: refused before any window opens; 3: the game was played but its recording
# could not be written in full), and nothing already written is lost. The game runs on
# the offscreen platform and ends by a replayed close.
#   record_command_line.sh GAME
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
offscreen=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen)

printf 'wait 40\nmove 4920 3960\nwait 16\nclose\n' >"$work/close.scn"
# One line on stderr naming the fault, the wanted status, nothing on stdout.
one_line() {  # STATUS MESSAGE COMMAND...
  local want=$1 msg=$2; shift 2
  local out rc err
  out=$("$@" 2>"$work/err")
  rc=$?
  err=$(cat "$work/err" | grep -v '^QStandardPaths')
  [[ $rc == "$want" ]] || fail "$*: exit status $rc, want $want ($err)"
  [[ -z $out ]] || fail "$*: stdout: $out"
  [[ $(printf '%s\n' "$err" | wc -l) == 1 ]] || fail "$*: want one line, got: $err"
  [[ $err == "sorori-maze: "*"$msg"* ]] || fail "$*: message: $err"
}

# Refused before any window opens (no display is there at all).
echo "kept" >"$work/exists.scn"
one_line 2 "\"$work/exists.scn\" already exists; --force replaces it" "${nodisplay[@]}" "$game" --record "$work/exists.scn"
[[ $(cat "$work/exists.scn") == kept ]] || fail "the existing file was touched"
one_line 2 "option '--force' is only for --record" "${nodisplay[@]}" "$game" --force
printf 'move 1 1\njump 2 3\n' >"$work/unknown.scn"
one_line 2 'line 2: unknown command "jump"' "${nodisplay[@]}" "$game" --replay "$work/unknown.scn"
printf 'click 4920 3960\nwait 16\nmove 36' >"$work/cut.scn"
one_line 2 "line 3: move: wants 2 arguments (move X Y), got 1" "${nodisplay[@]}" "$game" --replay "$work/cut.scn"
printf 'close\nmove 1 1\n' >"$work/after.scn"
one_line 2 "line 2: move: the program has ended; only dump may follow" "${nodisplay[@]}" "$game" --replay "$work/after.scn"
one_line 2 "cannot open \"$work/none.scn\": No such file or directory" "${nodisplay[@]}" "$game" --replay "$work/none.scn"
echo "refused before the window: existing file, --force alone, unknown command, cut line, after the end, no file: ok"

# A file that cannot take the recording: refused before any window opens, status 2.
one_line 2 "cannot record to \"$work\": it is a folder" "${nodisplay[@]}" "$game" --record "$work" --force
one_line 2 "cannot record to \"$work/no-such-folder/x.scn\": the folder \"$work/no-such-folder\": No such file or directory" \
  "${nodisplay[@]}" "$game" --record "$work/no-such-folder/x.scn"
one_line 2 "cannot record to \"$work/exists.scn/x.scn\": \"$work/exists.scn\" is no folder" \
  "${nodisplay[@]}" "$game" --record "$work/exists.scn/x.scn"
one_line 2 "cannot write the recording beside \"/sys/x.scn\"" "${offscreen[@]}" "$game" --record /sys/x.scn --replay "$work/close.scn"
# A FIFO that no program reads is refused at once, not waited on.
mkfifo "$work/fifo"
one_line 2 "cannot write the recording to \"$work/fifo\": no program reads that FIFO" \
  "${offscreen[@]}" timeout -k 5 20 "$game" --record "$work/fifo" --force --replay "$work/close.scn"
[[ $(ls "$work" | grep -c part) == 0 ]] || fail "a refused recording left a temporary file"
echo "refused before the window: a folder, a missing folder, a file as the folder, an unwritable folder, an unread FIFO: ok"

# Played, but not recorded in full: the game goes on and ends with status 3.
# A FIFO whose reader has stopped reading: once the pipe is full the recording fails rather
# than stopping the game. Descriptor 3 is a reader that reads nothing; 6000 moves at one
# instant are some 90 kB of recording, more than a pipe holds.
exec 3<>"$work/fifo"
for ((i = 0; i < 3000; i++)); do printf 'move 100 200\nmove 300 400\n'; done >"$work/many.scn"
printf 'wait 16\nclose\n' >>"$work/many.scn"
one_line 3 "cannot write the recording to \"$work/fifo\": the program reading it does not keep up" \
  "${offscreen[@]}" timeout -k 5 20 "$game" --record "$work/fifo" --force --replay "$work/many.scn" 3<&-
exec 3<&-
ln -s /dev/full "$work/full.scn"
one_line 3 "No space left on device; the game goes on without recording" \
  "${offscreen[@]}" "$game" --record "$work/full.scn" --force --replay "$work/close.scn"
[[ -L $work/full.scn ]] || fail "the link to the full device was replaced"
echo "a FIFO not read, full disk: one line, the game played, status 3: ok"

# A replay recorded: the very same inputs at the same times.
"${offscreen[@]}" "$game" --record "$work/again.scn" --replay "$work/close.scn" 2>"$work/err" || fail "record a replay: $(cat "$work/err")"
[[ $(grep -v '^#' "$work/again.scn") == $(cat "$work/close.scn") ]] || fail "record a replay: $(cat "$work/again.scn")"
[[ $(ls "$work" | grep -c part) == 0 ]] || fail "a temporary file is left"
echo "a replay recorded gives back its own inputs: ok"

# A file that ends mid-run: played, then the window stands on its last state until closed.
printf 'click 4920 3960\nwait 16\nmove 360 6000\nwait 100\n' >"$work/mid.scn"
"${offscreen[@]}" "$game" --replay "$work/mid.scn" --record "$work/mid-again.scn" 2>"$work/err" &
pid=$!
# Played to its last input (recorded as it played), the game then stands: it must not end
# by itself within a second of the file's end.
wait_for '[[ $(cat "$work"/mid-again.scn.part-* 2>/dev/null | grep -v "^#" | tail -n1) == "move 360 6000" ]] || ! kill -0 "$pid" 2>/dev/null' 10 ||
  fail "a file that ends mid-run: its last input was not played"
wait_for '! kill -0 "$pid" 2>/dev/null' 1 && fail "a file that ends mid-run: the game ended by itself ($(cat "$work/err"))"
kill "$pid"; wait "$pid" 2>/dev/null
echo "a file that ends mid-run: the game stays on its last state: ok"
