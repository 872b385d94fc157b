#!/usr/bin/env bash
# Every program that plays a scenario file refuses a FIFO at once, with one line and status
# 2, instead of waiting for ever for some program to write it.
#   fifo_refused.sh GAME XTEST-REPLAYER STORM
set -u
game=$1 xreplay=$2 storm=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/fifo"
fifo=$work/fifo
failed=0

# Rows: what the line must hold, then the command.
rows=(
  "sorori-maze: cannot open \"$fifo\": a FIFO, not a regular file|env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen $game --replay $fifo"
  "sorori-maze: cannot open \"$fifo\": a FIFO, not a regular file|env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen $game --ghost $fifo"
  "sorori-replay: cannot open \"$fifo\": a FIFO, not a regular file|env -u DISPLAY $xreplay $fifo"
  "sorori-storm: cannot open the plan \"$fifo\": a FIFO, not a regular file|$storm --events 1 --plan $fifo"
)
for row in "${rows[@]}"; do
  IFS='|' read -r want command <<<"$row"
  read -r -a argv <<<"$command"
  timeout -k 5 20 "${argv[@]}" >/dev/null 2>"$work/err"
  status=$?
  if [[ $status != 2 || $(head -n1 "$work/err") != "$want" ]]; then
    echo "FAIL: $command: status $status (124: it waited), stderr: $(head -c 300 "$work/err"); want 2 and: $want"
    failed=1
  fi
done
((failed == 0)) && echo "a FIFO refused at once by --replay, --ghost, sorori-replay and sorori-storm --plan: ok"
exit $failed
