#!/usr/bin/env bash
# The best run told in the desktop's own ways, on a private Xvfb and a private session bus
# with a test notification server: a launcher action with no best kept shows a message box
# and then the title; with HOME unset the game says once at start that it has no place to
# keep a best; the stored winning run, won in the real window, reaches the server as a
# notification with its time; and a server that has stopped answering holds nothing up.
#   best_run_told.sh GAME XTEST-REPLAYER NOTIFICATION-SERVER WINNING.scn
set -u
game=$1 xreplay=$2 server=$3 win=$4
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xprop xwininfo dbus-daemon
start_private_xvfb
best=$XDG_DATA_HOME/sorori-maze/best.scn

# A session bus of the test's own, and the server on it.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" --print-address=4 4>"$work/bus.address" \
  >"$work/bus.log" 2>&1 &
buspid=$! spid=""
trap '[[ -n $spid ]] && kill -CONT $spid 2>/dev/null && kill $spid 2>/dev/null; kill $buspid 2>/dev/null; _stop_private_xvfb' EXIT
wait_for '[[ -s $work/bus.address ]]' 10 || fail "the session bus did not start: $(cat "$work/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
"$server" >"$work/notes" 2>"$work/server.err" &
spid=$!
wait_for 'grep -qx ready "$work/notes"' 10 || fail "the notification server did not start: $(cat "$work/server.err")"

# The visible windows named ソロリメイズ, as "ID WxH TYPE".
windows() {
  local id
  for id in $(xdotool search --onlyvisible --name 'ソロリメイズ' 2>/dev/null); do
    echo "$id $(xwininfo -id "$id" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}')" \
      "$(xprop -id "$id" _NET_WM_WINDOW_TYPE | sed -n 's/.*= *//p')"
  done
}
# The message box the game opened (a dialog named ソロリメイズ), once it shows; closed
# with its OK as the player would.
wait_box() {
  wait_for '[[ $(windows | grep -c _NET_WM_WINDOW_TYPE_DIALOG) == 1 ]]' 15 ||
    fail "$1: no message box ($(windows | tr '\n' ';'); $(head -c 300 "$work/game.err"))"
  box=$(windows | awk '/_NET_WM_WINDOW_TYPE_DIALOG/{print $1}')
  [[ $(windows | grep -vc _NET_WM_WINDOW_TYPE_DIALOG) == 0 ]] || fail "$1: the game's window opened before the box was answered"
}
answer_box() {
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key --clearmodifiers Return
  wait_for '[[ $(windows | grep -c _NET_WM_WINDOW_TYPE_DIALOG) == 0 ]]' 10 || fail "$1: the box did not close"
}
# The title in the game's window, once the box is closed.
wait_title() {
  wait_for '[[ -n $(windows | awk "\$2 == \"657x477\"") ]]' 15 || fail "$1: no game window after the box: $(windows | tr '\n' ';')"
  wid=$(windows | awk '$2 == "657x477" {print $1}')
  wait_pixel 8 200 C0FFC0 15
  # "操作説明" stands in black on the title's green.
  wait_for 'import -window "$wid" "$work/t.png" 2>/dev/null && awk -v v="$(dark "$work/t.png" 120 30 270 345)" "BEGIN { exit !(v > 0.05) }"' 15 ||
    fail "$1: the title's 操作説明 is not drawn"
}

# 1. A launcher action with no best kept: the box, and once it is answered the title.
for action in "--ghost best" "--replay best"; do
  # shellcheck disable=SC2086
  "$game" $action >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  wait_box "$action"
  answer_box "$action"
  wait_title "$action"
  [[ $(cat "$work/game.err") == "sorori-maze: no best run kept yet: the game starts as usual" ]] ||
    fail "$action: stderr: $(cat "$work/game.err")"
  kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
  echo "$action with no best kept: a message box, then the title"
done

# 2. No place to keep a best: told once, at start, before the title; a launcher action
# then starts the game as usual, told the same once.
for how in "" "--ghost best"; do
  # shellcheck disable=SC2086
  env -u HOME -u XDG_DATA_HOME "$game" $how >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  wait_box "HOME unset $how"
  answer_box "HOME unset $how"
  wait_title "HOME unset $how"
  [[ $(grep -c 'no place to keep a best run' "$work/game.err") == 1 && $(wc -l <"$work/game.err") == 1 ]] ||
    fail "HOME unset $how: stderr: $(cat "$work/game.err")"
  kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
  echo "HOME unset${how:+, $how}: told once at start ($(cat "$work/game.err"))"
done

# 3. The stored winning run won in the real window: the server hears of the new best.
start_game "the game"
"$xreplay" --pid "$gpid" "$win" >/dev/null || fail "the XTest replayer failed on the winning run"
wait_for '[[ -s $best ]] && grep -q "ベストラン更新" "$work/notes"' 20 ||
  fail "no notification of the new best (server heard: $(cat "$work/notes"); game: $(cat "$work/game.err"))"
seconds=$(sed -n 's/^sorori-maze: a new best run: \([0-9]*\) s, kept in .*/\1/p' "$work/game.err")
[[ -n $seconds ]] || fail "no line for the new best on stderr: $(cat "$work/game.err")"
note=$(grep "ベストラン更新" "$work/notes")
IFS=$'\t' read -r app icon summary body <<<"$note"
[[ $app == ソロリメイズ && $summary == "ベストラン更新: $seconds 秒" && $body == "a new best run: $seconds s, kept in \"$best\"" ]] ||
  fail "the notification says: $note"
[[ -n $icon ]] || fail "the notification names no icon: $note"
echo "the server heard: $note"

# 4. A server that has stopped answering: the game does not wait for it. The kept best is
# made 2 s slower, and the winning run, played again to its end, beats it.
{
  printf '# ソロリメイズ: the best run, kept by sorori-maze 0\n# best: %d s, set 2000-01-01T00:00:00Z\n' $((seconds + 2))
  sed 's|^move 360 5400  # on Label4: checkpoint 1$|&\nwait 2000|' "$win"
} >"$best"
kill -STOP "$spid"
"$xreplay" --pid "$gpid" "$win" >/dev/null || fail "with the server stopped, the winning run did not play to its end"
wait_for '[[ $(grep -c "a new best run" "$work/game.err") == 2 ]]' 20 || fail "the second best was not kept: $(cat "$work/game.err")"
kill -CONT "$spid"
wait_for '[[ $(grep -c "ベストラン更新" "$work/notes") == 2 ]]' 20 || fail "the second notification never came: $(cat "$work/notes")"
echo "a stopped server held nothing up; it heard the second best once it went on"

# 5. A best that cannot be kept (its folder's name taken by a file): a box over the game,
# which goes on beneath it to the title.
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
export XDG_DATA_HOME=$work/blocked
mkdir -p "$XDG_DATA_HOME" && echo taken >"$XDG_DATA_HOME/sorori-maze"
start_game "the game with no folder for its best"
"$xreplay" --pid "$gpid" "$win" >/dev/null || fail "the XTest replayer failed on the winning run (no folder)"
wait_for '[[ $(windows | grep -c _NET_WM_WINDOW_TYPE_DIALOG) == 1 ]]' 15 ||
  fail "no message box for the best not kept ($(windows | tr '\n' ';'); $(cat "$work/game.err"))"
[[ -n $(windows | awk -v w="$wid" '$1 == w') ]] || fail "the game's window went with the box"
[[ $(cat "$work/game.err") == "sorori-maze: cannot keep the best run in \"$XDG_DATA_HOME/sorori-maze\": Not a directory" ]] ||
  fail "the best not kept: stderr: $(cat "$work/game.err")"
echo "a best that cannot be kept: a message box over the game ($(cat "$work/game.err"))"
