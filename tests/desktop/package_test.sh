#!/usr/bin/env bash
# The Debian package as a player gets it: built by scripts/package, passed by lintian
# without an error or a warning, installed with apt, every file where it belongs, the
# installed launcher and metainfo valid, the installed game started from /usr/games on a
# private X server showing its title, and the package removed again without a trace.
set -u
repo=$1
appid=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xprop import convert apt-get dpkg-deb desktop-file-validate appstreamcli lintian
[[ $(id -u) == 0 ]] || { echo "skipped: installing a package needs root"; exit 77; }
start_private_xvfb
pkgdir=$work/package

export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -qq)
purge() { "${apt[@]}" purge sorori-maze >/dev/null 2>&1; }
# A package left by an earlier run that was stopped goes first.
dpkg-query -W sorori-maze >/dev/null 2>&1 && purge

deb=$("$repo/scripts/package" "$pkgdir" 2>"$work/package.log" | tail -n1)
[[ -f $deb ]] || fail "no package built: $(tail -n 20 "$work/package.log")"
echo "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
for d in libqt6gui6 libqt6widgets6 libc6 fonts-ipafont-gothic; do
  [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
[[ $(field Recommends) == *qt6-wayland* ]] || fail "Recommends: $(field Recommends)"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
echo "Depends: $depends; Recommends: $(field Recommends)"
# Debian's own checks of a package: not one error or warning (its notes, I:, may stay).
out=$(lintian --fail-on error,warning "$deb" 2>&1)
rc=$?
out=$(grep -v '^running with root privileges' <<<"$out")
[[ $rc == 0 && -z $(grep -E '^[EW]: ' <<<"$out") ]] || fail "lintian (status $rc): $out"
echo "lintian: no errors or warnings"

trap 'purge; _stop_private_xvfb' EXIT  # whatever happens, the package goes again
"${apt[@]}" install "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(tail -n 20 "$work/apt.log")"

want=(
  /usr/games/sorori-maze
  /usr/games/sorori-script
  /usr/share/man/man6/sorori-script.6.gz
  "/usr/share/applications/$appid.desktop"
  "/usr/share/metainfo/$appid.metainfo.xml"
  /usr/share/man/man6/sorori-maze.6.gz
  /usr/share/doc/sorori-maze/copyright
  /usr/share/doc/sorori-maze/changelog.gz
  "/usr/share/icons/hicolor/scalable/apps/$appid.svg"
)
for s in 16 22 24 32 48 64 128 256 512; do want+=("/usr/share/icons/hicolor/${s}x${s}/apps/$appid.png"); done
listed=$(dpkg -L sorori-maze)
for f in "${want[@]}"; do
  grep -qxF "$f" <<<"$listed" || fail "dpkg -L does not list $f"
  [[ -f $f ]] || fail "$f is listed but not there"
done
for s in 16 22 24 32 48 64 128 256 512; do
  f="/usr/share/icons/hicolor/${s}x${s}/apps/$appid.png"
  [[ $(file -b "$f") == "PNG image data, $s x $s, 8-bit/color RGBA"* ]] || fail "$f: $(file -b "$f")"
done
[[ $(file -b /usr/games/sorori-maze) == ELF*executable* ]] || fail "/usr/games/sorori-maze: $(file -b /usr/games/sorori-maze)"
grep -q '^License: MIT' /usr/share/doc/sorori-maze/copyright || fail "copyright names no licence"
zcat /usr/share/man/man6/sorori-maze.6.gz | grep -q '^\.TH SORORI-MAZE 6 ' || fail "no manual page in section 6"
zcat /usr/share/man/man6/sorori-script.6.gz | grep -q '^\.TH SORORI-SCRIPT 6 ' || fail "no manual page of sorori-script"
echo "dpkg -L: all ${#want[@]} files, icons at their sizes"

out=$(desktop-file-validate "/usr/share/applications/$appid.desktop" 2>&1)
[[ $? == 0 && -z $out ]] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --strict --pedantic "/usr/share/metainfo/$appid.metainfo.xml" 2>&1)
[[ $? == 0 && $out == "✔ Validation was successful." ]] || fail "appstreamcli validate: $out"
echo "installed files validate: desktop-file-validate silent, appstreamcli: $out"
grep -qx 'Exec=sorori-maze' "/usr/share/applications/$appid.desktop" || fail "launcher Exec"

out=$(/usr/games/sorori-maze --version) || fail "--version"
echo "installed: $(head -n1 <<<"$out")"

/usr/games/sorori-maze >"$work/game.out" 2>"$work/game.err" &
gpid=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --name 'ソロリメイズ' 2>/dev/null | head -n1)
[[ -n $wid ]] || fail "the installed game shows no window ($(cat "$work/game.err"))"
[[ $(readlink "/proc/$gpid/exe") == /usr/games/sorori-maze ]] || fail "the window is not the installed game's"
sleep 2.5  # the title slides in
import -window "$wid" "$work/title.png" || fail "no screenshot"
# The title's text has reached its place: dark text pixels in the caption's row.
dark=$(convert "$work/title.png" -crop 657x40+0+110 -threshold 50% -negate -format '%[fx:mean*w*h]' info:)
[[ ${dark%.*} -gt 200 ]] || fail "no title text on the installed game's title screen ($dark dark pixels)"
# ... on the title's bare light green, where the course would have its left wall.
spot=$(convert "$work/title.png" -crop 1x1+8+200 -depth 8 txt:- | tail -n1)
[[ $spot == *C0FFC0* ]] || fail "not the title screen: $spot at (8, 200)"
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
echo "the installed game shows its title"

"${apt[@]}" purge sorori-maze >"$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
dpkg-query -W -f='${Status}' sorori-maze 2>/dev/null | grep -q 'install ok installed' && fail "still installed"
for f in "${want[@]}"; do [[ ! -e $f ]] || fail "$f is left after removal"; done
echo "removed cleanly"
