#!/usr/bin/env bash
# The clock a real window tells a pointer driven from outside is kept only for a reader that
# asks: a game nobody drives names no clock window and writes no clock, however long it runs;
# once _SORORI_CLOCK_WANTED is set on its window the clock appears and follows the game's time.
set -u
game=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xprop xwininfo import convert
start_private_xvfb

# Every window on the server that holds a clock (of any game).
clocks_anywhere() {
  local id
  for id in $(xwininfo -root -tree | grep -o '^ *0x[0-9a-f]*'); do
    xprop -id "$id" _SORORI_CLOCK 2>/dev/null | grep -q '= "' && echo "$id"
  done
}

"$game" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(timeout 15 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
[[ -n $wid ]] || fail "no window named ソロリメイズ appeared: $(head -c 300 "$work/game.err")"
# The title has run its timers and drawn what they slid in: the loop has slept many times.
wait_pixel 10 465 C0FFC0
xprop -id "$wid" _SORORI_CLOCK_WINDOW | grep -q 'not found' ||
  fail "unasked, the window names a clock window: $(xprop -id "$wid" _SORORI_CLOCK_WINDOW)"
[[ -z $(clocks_anywhere) ]] || fail "unasked, a clock is told on $(clocks_anywhere)"
echo "unasked: no clock window named, no clock on any window"

ask_clock
wait_for '[[ -n $(clock) ]]' 10 || fail "asked, the window tells no clock"
read -r _ first _ <<<"$(clock)"
wait_for '(( $(clock | awk "{ print \$2 }") > first ))' 10 ||
  fail "the clock does not follow the game's time: still $(clock)"
at 200 150
[[ $(clock | awk '{ print $4, $5 }') == "200 150" ]] || fail "the clock does not tell the pointer: $(clock)"
echo "asked: the clock appears, its time advances ($first ms, then $(clock | awk '{ print $2 }') ms) and it tells the pointer"
