#!/usr/bin/env bash
# The desktop and a board on 127.0.0.1: `sorori-maze --submit URL [FILE]` sends a run and
# prints the board's answer in one line (0 when taken, 1 when refused or unreachable), with
# a key made once beside the best run, readable by its owner alone, and used again; and
# `--ghost URL` fetches a board's run to race it, within its cap.
#   desktop_submit.sh GAME BOARD WINNING.scn
set -u
game=$1 board=$2 win=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools python3
work=$(mktemp -d)
bpid="" spid=""
trap '[[ -n $bpid ]] && kill "$bpid"; [[ -n $spid ]] && kill "$spid"; wait; rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/home
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u USER -u LOGNAME)

"$board" --data "$work/board" --listen 127.0.0.1 --port 0 >"$work/board.out" 2>&1 &
bpid=$!
wait_for 'grep -q "listening on http://" "$work/board.out"' 20 || fail "the board did not start: $(cat "$work/board.out")"
url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/board.out")

# submit WANT-STATUS ARGS...: runs --submit; $out and $err hold what it printed.
submit() {
  local want=$1; shift
  out=$("${nodisplay[@]}" timeout 90 "$game" --submit "$@" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  [[ $status == "$want" ]] || fail "--submit $*: status $status, want $want (stdout: $out; stderr: $err)"
}

# The stored winning run is ranked at its clear time, and the answer names its id.
id=$(sha256sum "$win" | cut -d' ' -f1)
submit 0 "$url" "$win" --player あき
[[ $out == "ranked 1 on the board at 9 s (9152 ms from the S mark), run $id" && -z $err ]] ||
  fail "the winning run: $out / $err"
key=$XDG_DATA_HOME/sorori-maze/board.key
[[ -f $key ]] || fail "no key kept at $key"
[[ $(stat -c %a "$key") == 600 ]] || fail "the key is mode $(stat -c %a "$key"), want 600"
first=$(cat "$key")
[[ $first =~ ^[0-9a-f]{64}$ ]] || fail "the key is $first"
echo "ok: the winning run is ranked 1 at 9 s, its key kept with mode 600"

# The same key again: the name is still this player's, the same file is one run.
submit 0 "$url" "$win" --player あき
[[ $out == "ranked 1 on the board at 9 s (9152 ms from the S mark), run $id (sent before)" ]] || fail "again: $out"
[[ $(cat "$key") == "$first" ]] || fail "the key was made again"
# A run edited to pass through a wall between two reports is taken, not ranked, with its tick.
sed 's/^move 360 5520$/move 360 5520\nmove 800 5520\nmove 360 5520/' "$win" >"$work/through.scn"
submit 0 "$url" "$work/through.scn" --player あき
[[ $out == "taken, not ranked: \"the pointer passes through Command1(1) between two reports, at tick 2 (line 18)\"; 9 s"* ]] ||
  fail "through a wall: $out"
echo "ok: the key is used again; a run through a wall is taken, not ranked, with its tick"

# Refused: the reason, on one line, and a status that is not 0.
sed 's/^move 360 5520$/move 0 0/' "$win" >"$work/wall.scn"
submit 1 "$url" "$work/wall.scn" --player あき
[[ -z $out && $err == 'sorori-maze: the board refused the run: "line 17: the run ends on ゲームオーバー, not on ゲームクリア"' ]] ||
  fail "onto a wall: $out / $err"
# Another key may not take this player's name.
mv "$key" "$work/key.first"
submit 1 "$url" "$win" --player あき
[[ $err == *"the board answered 403"*"belongs to another key"* ]] || fail "another key: $err"
mv "$work/key.first" "$key"
# A board that is not there.
python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' >"$work/port"
submit 1 "http://127.0.0.1:$(cat "$work/port")" "$win" --player あき
[[ $err == "sorori-maze: cannot reach the board at \"http://127.0.0.1:"*"\": Connection refused" ]] || fail "no board: $err"
# Nothing to send, and a key file that is no key (left as it is).
submit 2 "$url" --player あき
[[ $err == "sorori-maze: no best run kept yet: nothing to send" ]] || fail "no best run: $err"
submit 2 "$url" "$work/missing.scn" --player あき
[[ $err == *missing.scn*"No such file"* ]] || fail "a missing file: $err"
submit 2 "$url" "$win"
[[ $err == "sorori-maze: no name for the board: give one with --player NAME" ]] || fail "no name: $err"
printf 'short\n' >"$key"
submit 2 "$url" "$win" --player あき
[[ $err == *"is no key"* && $(cat "$key") == short ]] || fail "a bad key file: $err"
printf '%s\n' "$first" >"$key"
echo "ok: refused, unreachable, nothing to send, no name and a bad key each end with their reason"

# The best run, without FILE.
best=$XDG_DATA_HOME/sorori-maze/best.scn
{
  printf '# ソロリメイズ: the best run, kept by sorori-maze 0\n# best: 9 s, set 2000-01-01T00:00:00Z\n'
  cat "$win"
} >"$best"
# Another player's: its time equals the first one's, which came earlier.
submit 0 "$url" --player ハル
[[ $out == "ranked 2 on the board at 9 s (9152 ms from the S mark), run $(sha256sum "$best" | cut -d' ' -f1)" ]] ||
  fail "the best run: $out / $err"
echo "ok: without FILE the best run is sent"

# --ghost URL: the board's run fetched and followed to its S mark before any window opens
# (no display here: the game stops right after, with its line for that).
ghost() {
  out=$("${nodisplay[@]}" timeout 60 "$game" --ghost "$1" 2>&1)
  status=$?
}
ghost "$url/api/runs/$id/file"
[[ $status == 1 && $out == "sorori-maze: cannot open a window: no graphical display is available" ]] ||
  fail "--ghost a board's run: status $status, $out"
ghost "$url/api/runs/$(printf '0%.0s' {1..64})/file"
[[ $status == 2 && $out == *"the board answered 404"* ]] || fail "--ghost an unknown run: status $status, $out"
# A server that sends more than a run can be, and one that never answers.
mkdir "$work/site"
head -c $((9 << 20)) /dev/zero | tr '\0' '\n' >"$work/site/big.scn"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/site.out" 2>&1 &
spid=$!
wait_for 'grep -q "port" "$work/site.out"' 20 || fail "no file server: $(cat "$work/site.out")"
port=$(grep -o 'port [0-9]*' "$work/site.out" | cut -d' ' -f2)
ghost "http://127.0.0.1:$port/big.scn"
[[ $status == 2 && $out == *"the answer is over 8192 KiB"* ]] || fail "--ghost a huge file: status $status, $out"
echo "ok: --ghost races a board's run; an unknown run and an answer over the cap are refused"
