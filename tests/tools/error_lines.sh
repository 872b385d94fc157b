#!/usr/bin/env bash
# Every error line of the game and its tools that names a file or an argument shows it the
# same way: in double quotes, cut to 200 characters with an ellipsis, and with every byte a
# terminal would obey (C0 and C1 controls, DEL) or could not read (broken UTF-8) written
# as \xNN. Each row of the table is run twice: with a name of some 3800 characters, and
# with a short name full of such bytes.
#   error_lines.sh GAME SCRIPT_DRIVER REPLAY PLANNER HOWTO_PICTURES STORM
set -u
game=$1 driver=$2 replay=$3 planner=$4 howto=$5 storm=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
offscreen=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen)
printf 'wait 40\nmove 4920 3960\nwait 16\nclose\n' >"$work/close.scn"

# The long name: fifteen folders of 250 letters each, then the file.
long=$work
for _ in $(seq 15); do long+=/$(printf 'a%.0s' $(seq 250)); done
mkdir -p "$long"
long+=/run.scn
# The hostile name: an escape sequence, the one-byte CSI of C1, DEL, a byte that is never
# UTF-8 and an overlong sequence, and how a message must show them.
bad_raw=$'x\e[2J\xc2\x9b\x7f\xff\xe0\x80\x80.scn'
bad_shown='x\x1b[2J\xc2\x9b\x7f\xff\xe0\x80\x80.scn'

# Rows: a label, what to make at NAME first (none, or file), which names to try, and the
# command, with NAME where the name goes. The how-to pictures tool takes its folder through
# Qt, which reads a name that is not UTF-8 as another name, so it gets the long one only.
rows=(
  "driver: cannot open|none|long bad|$driver NAME"
  "driver --summary: cannot open|none|long bad|$driver --summary NAME"
  "replay: cannot open|none|long bad|$replay NAME"
  "game --replay: cannot open|none|long bad|${nodisplay[*]} $game --replay NAME"
  "game --record: already exists|file|long bad|${nodisplay[*]} $game --record NAME"
  "game --record: cannot write|none|long bad|${offscreen[*]} $game --record NAME/run.scn --replay $work/close.scn"
  "game: unexpected argument|none|long bad|${offscreen[*]} $game NAME"
  "game: unknown option|none|long bad|${nodisplay[*]} $game --NAME"
  "planner: cannot write|none|long bad|$planner -o NAME/run.scn"
  "how-to pictures: cannot create|file|long|${offscreen[*]} $howto NAME/pictures"
  "storm: cannot open the plan|none|long bad|$storm --events 1 --plan NAME"
  "storm: unknown option|none|long bad|$storm --NAME 1"
)

# What is wrong with the error output of one run, if anything: every line must be printable
# UTF-8 and short, and one of them must hold `want`.
fault() {  # WANT
  local want=$1 err=$work/err
  if ! iconv -f UTF-8 -t UTF-8 "$err" >/dev/null 2>&1; then
    echo "not UTF-8: $(head -c 300 "$err" | od -An -c | head -n3)"
  elif [[ $(LC_ALL=C tr -d '\n\040-\176\200-\377' <"$err" | wc -c) != 0 ]]; then
    echo "a C0 control or DEL: $(head -c 300 "$err" | od -An -c | head -n3)"
  elif LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$err"; then
    echo "a C1 control: $(head -c 300 "$err" | od -An -c | head -n3)"
  elif ! LC_ALL=C awk 'length($0) > 500 { exit 1 }' "$err"; then
    echo "a line of $(LC_ALL=C awk '{ print length($0) }' "$err" | sort -n | tail -n1) bytes"
  elif ! grep -qF -- "$want" "$err"; then
    echo "no line shows $want: $(head -c 600 "$err")"
  fi
}

failed=0
for row in "${rows[@]}"; do
  verdict=ok
  IFS='|' read -r label make kinds command <<<"$row"
  for kind in $kinds; do
    if [[ $kind == long ]]; then name=$long; else name=$work/$bad_raw; fi
    rm -rf "$name"
    [[ $make == file ]] && echo kept >"$name"
    read -r -a argv <<<"$command"
    for i in "${!argv[@]}"; do argv[i]=${argv[i]//NAME/$name}; done
    # The argument that holds the name, as the line must show it.
    for a in "${argv[@]}"; do [[ $a == *"$name"* ]] && arg=$a; done
    if [[ $kind == long ]]; then want="\"${arg:0:200}…\""; else want="\"${arg//"$bad_raw"/"$bad_shown"}\""; fi
    timeout 60 "${argv[@]}" >/dev/null 2>"$work/err"
    status=$?
    why=$(fault "$want")
    [[ $status != 0 && $status != 124 ]] || why="status $status"
    if [[ -n $why ]]; then
      echo "FAIL: $label ($kind name): $why"
      verdict=FAIL failed=1
    fi
  done
  echo "$label: $verdict"
done
exit "$failed"
