#!/usr/bin/env bash
# The winning run played to the real game through XTest, with the game stopped for 230 ms
# in the bottom lane: less than the 250 ms it takes for a stall, so it catches those
# milliseconds up at once rather than pausing, and falls behind its clock by them. The
# game's recording of the run must hold every input at its scenario instant all the same:
# the replayer holds the game's time at each input until the window has taken it.
#   real_window_held.sh GAME REPLAYER CLOSER WINNING.scn [REPLAYER OPTION...]
set -u
game=$1 replay=$2 closer=$3 win=$4
shift 4
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool
start_private_xvfb

# The inputs of a scenario or a recording from its first press on, one a line: the time
# since that press (ms), the input, and for a move the pixel it lands on.
inputs() {
  awk '
    function out(what) { if (pressed) print t - t0, what }
    /^wait / { t += $2 } /^tick / { t += 16 * $2 }
    /^(move|click) / { out("move " int($2 / 15) " " int($3 / 15)) }
    /^click / || /^press/ { if (!pressed) { pressed = 1; t0 = t } out("press") }
    /^click / || /^release/ { out("release") }' "$1"
}

"$game" --record "$work/run.scn" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(timeout 15 xdotool search --sync --onlyvisible --pid "$gpid" --name 'ソロリメイズ' 2>/dev/null | head -n1)
[[ -n $wid ]] || fail "no window ($(head -c 300 "$work/game.err"))"
ask_clock && wait_for '[[ -n $(clock) ]]' 10 || fail "the window tells no clock"
zero=$(clock | awk '{ print $1 }')
# Once the window has the pointer at (308, 380), where the run rests for 11 ticks (176 ms)
# in the bottom lane, the game stops past the next input's instant.
(
  wait_for '[[ $(clock | awk "{ print \$4, \$5 }") == "308 380" ]]' 30 || exit 1
  kill -STOP "$gpid"
  sleep 0.23  # the stop itself
  kill -CONT "$gpid"
) &
stopper=$!
"$replay" "$@" --pid "$gpid" "$win" 2>"$work/replay.err" || fail "the replayer failed: $(head -c 300 "$work/replay.err")"
wait "$stopper" || fail "the game never had the pointer where the stop comes"
paused=$(($(clock | awk '{ print $1 }') - zero))
"$closer" "$wid" || fail "could not close the window"
wait "$gpid" || fail "the game ended with status $? ($(head -c 300 "$work/game.err"))"
gpid=""
[[ -s $work/run.scn ]] || fail "no recording"
diff <(inputs "$win") <(inputs "$work/run.scn") >"$work/diff" || { [[ -n ${SORORI_KEEP_DIFF:-} ]] && cp "$work/diff" "$SORORI_KEEP_DIFF"; false; } ||
  fail "the window took inputs off their instants (paused ${paused} ms): $(head -n 6 "$work/diff" | tr '\n' ' ')"
echo "stopped 230 ms in the bottom lane (paused ${paused} ms): every input recorded at its scenario instant: ok"
