#!/usr/bin/env bash
# The launcher, the metainfo and the manual page as built: both validators pass with nothing
# to say (the metainfo not even a pedantic hint), every screenshot the metainfo names is in
# the repository at the size it states, and man renders the page without a warning both on
# a UTF-8 terminal and in the C locale (plain ASCII, where the Japanese names need their
# romanised fallbacks).
set -u
built=$1      # the build folder of desktop/
source_dir=$2 # the repository
appid=$3
fail() { echo "FAIL: $*"; exit 1; }
for t in desktop-file-validate appstreamcli identify man; do
  command -v "$t" >/dev/null || { echo "skipped: $t is not installed"; exit 77; }
done

out=$(desktop-file-validate "$built/$appid.desktop" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
# The launcher's names are English, with the Japanese beside them.
entry=$(sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/p' "$built/$appid.desktop")
for key in Name GenericName Comment; do
  grep -q "^$key=[ -~]*\$" <<<"$entry" || fail "the launcher's $key is not in English: $(grep "^$key=" <<<"$entry")"
  grep -q "^$key\[ja\]=" <<<"$entry" || fail "the launcher's $key has no Japanese beside it"
done
grep -qx 'Name=Sorori Maze' <<<"$entry" && grep -qx 'Name\[ja\]=ソロリメイズ' <<<"$entry" ||
  fail "the launcher is not named Sorori Maze and ソロリメイズ: $(grep '^Name' <<<"$entry")"
# The launcher's two actions race and watch the best run.
for a in 'race-best:--ghost best' 'watch-best:--replay best'; do
  sed -n "/^\[Desktop Action ${a%%:*}\]/,/^\[/p" "$built/$appid.desktop" | grep -qx "Exec=sorori-maze ${a#*:}" ||
    fail "the launcher has no action ${a%%:*} starting sorori-maze ${a#*:}"
done
echo "desktop-file-validate: no remarks; actions race-best and watch-best"

out=$(appstreamcli validate --no-net --strict --pedantic "$built/$appid.metainfo.xml" 2>&1) ||
  fail "appstreamcli: $out"
[[ $out == *"Validation was successful." ]] || fail "appstreamcli has remarks: $out"
[[ $(wc -l <<<"$out") == 1 ]] || fail "appstreamcli has remarks: $out"
echo "appstreamcli validate --pedantic: $out"

n=0
while read -r w h url; do
  file="$source_dir/${url#*/main/}"
  [[ -f $file ]] || fail "screenshot $url: no $file in the repository"
  [[ $(identify -format '%wx%h' "$file") == "${w}x${h}" ]] || fail "$file is $(identify -format '%wx%h' "$file"), metainfo says ${w}x${h}"
  n=$((n + 1))
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(.*\)</image>.*|\1 \2 \3|p' \
           "$built/$appid.metainfo.xml")
[[ $n == 2 ]] || fail "want 2 screenshots (title, course), found $n"
echo "screenshots: $n, in the repository at their stated sizes"

for locale in C C.UTF-8; do
  out=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$built/sorori-maze.6" 2>&1 >/dev/null)
  [[ -z $out ]] || fail "man in the $locale locale warns $(grep -c . <<<"$out") times: $out"
done
echo "man --warnings: no warnings in the C and C.UTF-8 locales"
