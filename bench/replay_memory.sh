#!/usr/bin/env bash
# The memory and the first word of `sorori-maze --replay` on large scenario files (about a
# minute). Not part of the tests; run by hand:
#   bench/replay_memory.sh build/app/game/sorori-maze
# For each file: its size, the game's peak resident memory while it checks the file and
# opens its window (the window's own memory included, measured against a file of two
# lines), and when its first word or its window came.
set -u
game=$1
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/private_xvfb.sh"
require_tools Xvfb xdotool
start_private_xvfb

# 160 MB of moves over the title, one frame apart.
python3 - "$work/moves.scn" <<'PY'
import random, sys
random.seed(1)
with open(sys.argv[1], "w") as f:
    size = 0
    while size < 160_000_000:
        chunk = "".join(f"move {random.randint(0, 9000)} {random.randint(100, 1500)}\nwait 16\n" for _ in range(10000))
        f.write(chunk)
        size += len(chunk)
PY
# A million hours on the title, every one of them run on the driver's clock as it is checked.
yes 'wait 3600000' | head -n 1000000 >"$work/hours.scn"
printf 'wait 40\nmove 100 200\n' >"$work/small.scn"

# measure FILE: runs the game on FILE until its window shows (at most 20 s) and a second
# after, then ends it.
measure() {
  local file=$1 start now first="" shown="" pid
  start=$(date +%s%N)
  "$game" --replay "$file" 2>"$work/err" &
  pid=$!
  while :; do
    now=$(date +%s%N)
    [[ -z $first && -s $work/err ]] && first=$(((now - start) / 1000000))
    [[ -n $(xdotool search --onlyvisible --pid "$pid" --name 'ソロリメイズ' 2>/dev/null) ]] && { shown=$(((now - start) / 1000000)); break; }
    (((now - start) / 1000000 > 20000)) && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  # The replay is under way a moment after the window shows.
  [[ -n $shown ]] && sleep 1
  local peak
  peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  printf '%-10s %7s MB  peak %7s kB  first word %6s ms  window %6s ms  %s\n' "$(basename "$file")" \
    "$(($(stat -c %s "$file") / 1000000))" "${peak:-?}" "${first:-none}" "${shown:-none}" "$(head -c 120 "$work/err")"
}
for f in small moves hours; do measure "$work/$f.scn"; done
