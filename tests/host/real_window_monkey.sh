#!/usr/bin/env bash
# A monkey at the real pointer: random moves, button presses and releases, clicks and
# window resizes thrown at the game in a real X window for a few seconds, through every
# screen it stumbles into. The game must neither crash nor hang: it is still running and
# ends with status 0 on the close command, or it has already ended with status 0 ("NO").
#   real_window_monkey.sh GAME CLOSER [SEED]
set -u
game=$1 closer=$2 seed=${3:-1218}
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_xvfb.sh"
require_tools Xvfb xdotool

start_private_xvfb

"$game" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
[[ -n $wid ]] || fail "no window appeared"

# One xdotool process per batch of events keeps the pace up (a few hundred events a second).
RANDOM=$seed
for batch in $(seq 40); do
  kill -0 "$gpid" 2>/dev/null || break
  cmds=()
  for _ in $(seq 25); do
    x=$((RANDOM % 700 - 20)) y=$((RANDOM % 520 - 20))
    case $((RANDOM % 10)) in
      0|1|2|3) cmds+=(mousemove --window "$wid" "$x" "$y") ;;
      4|5) cmds+=(mousemove --window "$wid" "$x" "$y" click 1) ;;
      6) cmds+=(mousedown 1) ;;
      7) cmds+=(mouseup 1) ;;
      8) cmds+=(sleep 0.05) ;;
      9) ((RANDOM % 8 == 0)) && cmds+=(windowsize "$wid" $((300 + RANDOM % 600)) $((200 + RANDOM % 500))) ;;
    esac
  done
  xdotool "${cmds[@]}" 2>/dev/null
  # Let timers run now and then: the title slides, the clear screen plays, blocks move.
  ((batch % 8 == 0)) && sleep 0.5
done
xdotool mouseup 1 2>/dev/null

ended="by itself"
if kill -0 "$gpid" 2>/dev/null; then
  ended="by the close command"
  wid=$(xdotool search --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
  [[ -n $wid ]] || fail "the game runs but shows no window"
  "$closer" "$wid" || fail "could not send the close command"
  for _ in $(seq 50); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "the game did not end after the close command"
fi
wait "$gpid"
rc=$?
gpid=""
[[ $rc == 0 ]] || fail "exit status $rc, want 0; stderr: $(cat "$work/game.err")"
[[ -s $work/game.err ]] && fail "the game wrote to stderr: $(head -c 500 "$work/game.err")"
echo "real-window monkey (seed $seed): no crash, no hang, ended $ended with status 0"
