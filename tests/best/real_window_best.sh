#!/usr/bin/env bash
# The best run in a real X window on a private Xvfb: the stored winning run, played into
# the game through XTest, is kept as the best; the kept file plays headless to the clear
# time the game kept, `--best` names it; a lost run and a replay of the best leave it.
#   real_window_best.sh GAME XTEST-REPLAYER SORORI-SCRIPT WINNING.scn LOSING.scn
set -u
game=$1 xreplay=$2 script=$3 win=$4 lose=$5
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool import convert
start_private_xvfb
export XDG_DATA_HOME=$work/data
best=$XDG_DATA_HOME/sorori-maze/best.scn

window_of() { timeout 10 xdotool search --sync --onlyvisible --pid "$1" --name 'ソロリメイズ' 2>/dev/null | head -n1; }

[[ $("$game" --best) == "no best run kept yet" ]] || fail "--best before any run: $("$game" --best)"

"$game" >"$work/game.out" 2>"$work/game.err" &
gpid=$!
[[ -n $(window_of "$gpid") ]] || fail "no window ($(cat "$work/game.err"))"
"$xreplay" --pid "$gpid" "$win" >/dev/null || fail "the XTest replayer failed on the winning run"
wait_for '[[ -s $best ]]' 20 || fail "no best run kept after the winning run ($(cat "$work/game.err"))"
grep -q "a new best run: [0-9]* s, kept in" "$work/game.err" || fail "no line for the new best: $(cat "$work/game.err")"
line=$("$game" --best) || fail "--best failed"
[[ $line =~ ^best\ clear\ time:\ ([0-9]+)\ s,\ set\ [0-9T:Z-]+$ ]] || fail "--best says: $line"
seconds=${BASH_REMATCH[1]}
summary=$("$script" --summary "$best") || fail "the kept best does not play: $summary"
[[ $summary == *"ended on ゲームクリア"*", clear time $seconds s,"* ]] ||
  fail "the kept best ($seconds s) plays headless as: $summary"
want=$("$script" --summary "$win" | grep -o 'clear time [0-9]* s')
[[ $summary == *"$want"* ]] || fail "the window's run cleared in $seconds s, the planned run in ($want)"
cp "$best" "$work/kept.scn"

# A lost run leaves the best as it is.
"$xreplay" --pid "$gpid" "$lose" >/dev/null || fail "the XTest replayer failed on the losing run"
wait_for '! kill -0 $gpid 2>/dev/null' 20 || fail "the game did not end after NO"
cmp -s "$best" "$work/kept.scn" || fail "a lost run changed the best"

# A replay is no run of the player's: a replayed run faster than the kept best does not
# replace it. The kept best is made 2 s slower (a rest in the left maze, where nothing
# moves yet); the stored winning run is replayed until its clear screen is on view.
{
  printf '# ソロリメイズ: the best run, kept by sorori-maze 0\n# best: %d s, set 2000-01-01T00:00:00Z\n' $((seconds + 2))
  sed 's|^move 360 5400  # on Label4: checkpoint 1$|&\nwait 2000|' "$win"
} >"$best"
[[ $("$game" --best) == "best clear time: $((seconds + 2)) s, set 2000-01-01T00:00:00Z" ]] ||
  fail "the slower best is not taken: $("$game" --best 2>&1)"
cp "$best" "$work/kept.scn"
"$game" --replay "$win" >"$work/replay.out" 2>"$work/replay.err" &
gpid=$!
wid=$(window_of "$gpid")
[[ -n $wid ]] || fail "--replay opened no window ($(cat "$work/replay.err"))"
# The clear screen: the course's wall gone, and no ＳＴＡＲＴ yet.
pixel() { pixel_in "$@"; }
on_clear() {
  import -window "$wid" "$work/r.png" 2>/dev/null || return 1
  [[ $(pixel "$work/r.png" 8 200) == C0FFC0 ]] && awk -v v="$(dark "$work/r.png" 225 65 216 232)" 'BEGIN { exit !(v == 0) }'
}
on_course() { import -window "$wid" "$work/r.png" 2>/dev/null && [[ $(pixel "$work/r.png" 8 200) == 00FF00 ]]; }
wait_for on_course 20 || fail "the replay never showed the course"
wait_for on_clear 30 || fail "the replay never reached the clear screen"
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
cmp -s "$best" "$work/kept.scn" || fail "a replayed run replaced the best"
grep -q "best run" "$work/replay.err" && fail "the replay said: $(cat "$work/replay.err")"
echo "best run kept from the real window ($seconds s), named by --best, unchanged by a loss and a replay: ok"
