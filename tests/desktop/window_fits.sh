#!/usr/bin/env bash
# At twice the scale (QT_SCALE_FACTOR=2) on a 1280 × 800 screen under openbox, where the
# game's own size would be 1314 × 954 device pixels: the whole window, its frame too, fits
# the screen, the game shown at the largest step of 1/40 that fits, and the stored winning
# run, played through that scale, wins in it.
#   window_fits.sh GAME XTEST-REPLAYER WINNING.scn
set -u
game=$1 xreplay=$2 win=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb openbox xdotool xprop xwininfo
xvfb_screen=1280x800x24 start_private_xvfb
start_private_openbox

export QT_SCALE_FACTOR=2
start_game
wait_for '[[ -n $(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep "=") ]]' 10 || fail "openbox did not frame the window"
# The frame's outer edges on the screen: left, top, right, bottom.
outer() {
  local ext
  ext=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r l r t b <<<"$ext"
  xwininfo -id "$wid" | awk -v l="$l" -v r="$r" -v t="$t" -v b="$b" '
    /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /^  Width:/{w=$2} /^  Height:/{h=$2}
    END { print x - l, y - t, x + w + r, y + h + b }'
}
fits() { outer | awk '{ exit !($1 >= 0 && $2 >= 0 && $3 <= 1280 && $4 <= 800) }'; }
wait_for fits 10 || fail "the window does not fit the 1280x800 screen: frame from ($(outer))"
v=$(xprop -id "$wid" _SORORI_VIEW | sed -n 's/.*= "\(.*\)"$/\1/p')
read -r ratio ox oy dpr <<<"$v"
awk -v r="$ratio" -v d="$dpr" 'BEGIN { s = r / d * 40; exit !(d == 2 && r < 2 && s == int(s + 1e-9)) }' ||
  fail "the view at scale 2 on the small screen is $v"
echo "at QT_SCALE_FACTOR=2 on 1280x800: the window $(window_size), its frame from ($(outer)), the game at $ratio device pixels a pixel"

"$xreplay" --pid "$gpid" "$win" >/dev/null || fail "the XTest replayer failed on the winning run"
wait_for 'grep -q "a new best run" "$work/game.err"' 20 || fail "the winning run did not win: $(cat "$work/game.err")"
echo "the winning run won in it: $(grep 'a new best run' "$work/game.err")"
