#!/usr/bin/env bash
# A monkey at the real pointer: random moves, button presses and releases, clicks and
# window resizes thrown at the game in a real X window for a few seconds, through every
# screen it stumbles into. The game must neither crash nor hang: it is still running and
# ends with status 0 on the close command, or it has already ended with status 0 ("NO").
#   real_window_monkey.sh GAME CLOSER [SEED]
set -u
game=$1 closer=$2 seed=${3:-1218}
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool

start_private_xvfb

start_game

# Pointer positions go out in screen coordinates, clamped into the screen: xdotool reads a
# negative number as an option and drops the rest of its batch. Positions beyond the
# window's right and bottom edges stay outside it.
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y: the window on the screen
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
clamp() { local v=$1 hi=$2; ((v < 0)) && v=0; ((v > hi)) && v=$hi; echo "$v"; }
point() { echo "$(clamp $((X + $1)) $((screen_w - 1))) $(clamp $((Y + $2)) $((screen_h - 1)))"; }

# One xdotool process per batch of events keeps the pace up (a few hundred events a second).
# Every batch must go out whole: an error from xdotool fails the test.
RANDOM=$seed
sent=0
for batch in $(seq 40); do
  kill -0 "$gpid" 2>/dev/null || break
  cmds=() n=0
  for _ in $(seq 25); do
    x=$((RANDOM % 700 - 20)) y=$((RANDOM % 520 - 20))
    case $((RANDOM % 10)) in
      0|1|2|3) cmds+=(mousemove $(point "$x" "$y")) n=$((n + 1)) ;;
      4|5) cmds+=(mousemove $(point "$x" "$y") click 1) n=$((n + 1)) ;;
      6) cmds+=(mousedown 1) n=$((n + 1)) ;;
      7) cmds+=(mouseup 1) n=$((n + 1)) ;;
      8) cmds+=(sleep 0.05) n=$((n + 1)) ;;  # a pause in the monkey's own stream of events
      9) ((RANDOM % 8 == 0)) && cmds+=(windowsize "$wid" $((300 + RANDOM % 600)) $((200 + RANDOM % 500))) && n=$((n + 1)) ;;
    esac
  done
  # The game may end in the middle of a batch ("NO"): its window is then gone, and only a
  # resize of it can fail.
  if ! xdotool "${cmds[@]}" 2>"$work/xdotool.err" || [[ -s $work/xdotool.err ]]; then
    kill -0 "$gpid" 2>/dev/null && fail "xdotool failed in batch $batch: $(head -c 300 "$work/xdotool.err")"
    break
  fi
  sent=$((sent + n))
  # Let timers run now and then, half a second of the game's time: the title slides, the
  # clear screen plays, blocks move.
  if ((batch % 8 == 0)) && kill -0 "$gpid" 2>/dev/null; then
    t=$(game_now) && wait_game_time $((t + 500)) 20
  fi
done
xdotool mouseup 1 2>/dev/null

ended="by itself"
if kill -0 "$gpid" 2>/dev/null; then
  ended="by the close command"
  wid=$(xdotool search --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
  [[ -n $wid ]] || fail "the game runs but shows no window"
  "$closer" "$wid" || fail "could not send the close command"
  wait_exit || fail "the game did not end after the close command"
fi
wait "$gpid"
rc=$?
gpid=""
[[ $rc == 0 ]] || fail "exit status $rc, want 0; stderr: $(cat "$work/game.err")"
[[ -s $work/game.err ]] && fail "the game wrote to stderr: $(head -c 500 "$work/game.err")"
echo "real-window monkey (seed $seed): $sent events sent; no crash, no hang, ended $ended with status 0"
