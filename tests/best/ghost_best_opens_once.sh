#!/usr/bin/env bash
# `--ghost best` reads the kept best once: one open of the file, checked and followed to
# its S mark in that one pass, before any window opens (here there is no display, so the
# game stops right after with its one line for that).
#   ghost_best_opens_once.sh GAME WINNING.scn
set -u
game=$1 win=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools strace
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
best=$XDG_DATA_HOME/sorori-maze/best.scn
mkdir -p "${best%/*}"
{
  printf '# ソロリメイズ: the best run, kept by sorori-maze 0\n# best: 9 s, set 2000-01-01T00:00:00Z\n'
  cat "$win"
} >"$best"

for option in --ghost; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM strace -f -qq -e trace=open,openat -o "$work/trace" \
    "$game" "$option" best >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 1 && $(cat "$work/err") == "sorori-maze: cannot open a window: no graphical display is available" ]] ||
    fail "$option best: status $status, $(cat "$work/err")"
  opens=$(grep -c "\"$best\"" "$work/trace")
  [[ $opens == 1 ]] || fail "$option best opens the kept best $opens times: $(grep -F "$best" "$work/trace")"
done
echo "ok: --ghost best opens the kept best once"
