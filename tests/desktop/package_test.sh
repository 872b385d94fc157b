#!/usr/bin/env bash
# The Debian package as a player gets it: built by scripts/package, passed by lintian
# without an error or a warning, installed with apt, every file where it belongs, the
# installed launcher and metainfo valid, the installed game started from /usr/games on a
# private X server showing its title, and the package removed again without a trace.
#
# All of it happens in a private mount namespace where /usr, /var and /etc are overlays
# whose changes go to a scratch folder: the machine's own system, and a sorori-maze it may
# have installed, are left exactly as they were, and two runs at once do not meet.
set -u
repo=$1
appid=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb xdotool xprop import convert apt-get dpkg-deb desktop-file-validate appstreamcli lintian unshare
[[ $(id -u) == 0 ]] || { echo "skipped: installing a package needs root"; exit 77; }
if [[ -z ${SORORI_PACKAGE_LAYERS:-} ]]; then
  layers=$(mktemp -d)
  SORORI_PACKAGE_LAYERS=$layers unshare --mount --propagation private bash "$0" "$@"
  rc=$?
  rm -rf "$layers"
  exit $rc
fi
for dir in usr var etc; do
  mkdir -p "$SORORI_PACKAGE_LAYERS/$dir/upper" "$SORORI_PACKAGE_LAYERS/$dir/work"
  mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$SORORI_PACKAGE_LAYERS/$dir/upper,workdir=$SORORI_PACKAGE_LAYERS/$dir/work" "/$dir" ||
    { echo "skipped: no overlay mounts here (a container without them?)"; exit 77; }
done
start_private_xvfb
pkgdir=$work/package

export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -qq)
# An installed sorori-maze goes first, in the overlay only: the test installs its own.
dpkg-query -W sorori-maze >/dev/null 2>&1 && { "${apt[@]}" purge sorori-maze >/dev/null 2>&1 || fail "cannot remove the installed sorori-maze (in the overlay)"; }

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

game=/usr/games/sorori-maze
start_game
[[ $(readlink "/proc/$gpid/exe") == /usr/games/sorori-maze ]] || fail "the window is not the installed game's"
# The title's text slides in to its place: dark text pixels in the caption's row.
title_text() {
  import -window "$wid" "$work/title.png" 2>/dev/null || return 1
  dark=$(convert "$work/title.png" -crop 657x40+0+110 -threshold 50% -negate -format '%[fx:mean*w*h]' info:)
  ((${dark%.*} > 200))
}
wait_for title_text 15 || fail "no title text on the installed game's title screen ($dark dark pixels)"
# ... on the title's bare light green, where the course would have its left wall.
spot=$(convert "$work/title.png" -crop 1x1+8+200 -depth 8 txt:- | tail -n1)
[[ $spot == *C0FFC0* ]] || fail "not the title screen: $spot at (8, 200)"
kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""
echo "the installed game shows its title"

"${apt[@]}" purge sorori-maze >"$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
dpkg-query -W -f='${Status}' sorori-maze 2>/dev/null | grep -q 'install ok installed' && fail "still installed"
for f in "${want[@]}"; do [[ ! -e $f ]] || fail "$f is left after removal"; done
echo "removed cleanly"
