#!/usr/bin/env bash
# The real-window replay reads its script as the driver does, before it looks for a display:
# a line in fault, a missing file or a command a window cannot be given is refused with
# one line and status 2.
#   sorori_replay_script.sh REPLAYER
set -u
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# refused SCRIPT_TEXT MESSAGE: the replayer refuses the script with exactly this line.
refused() {
  printf '%b' "$1" >"$work/s.scn"
  DISPLAY= "$replay" "$work/s.scn" >/dev/null 2>"$work/err"
  local status=$?
  if [[ $status != 2 || $(cat "$work/err") != "$2" ]]; then
    echo "FAIL: '$1': status $status, stderr: $(cat "$work/err"); want 2 and: $2"
    failed=1
  fi
}

refused 'dump\njump 1 2\n' 'sorori-replay: line 2: unknown command "jump"'
refused 'tick 225001\n' 'sorori-replay: line 1: tick: 225001 is out of range: 1 to 225000 periods (one hour at most)'
refused 'move 1 2\nresize 100 100\n' 'sorori-replay: line 2: resize: cannot be played to the real window'
refused 'close\n' 'sorori-replay: line 1: close: cannot be played to the real window'

DISPLAY= "$replay" "$work/none.scn" 2>"$work/err"
status=$?
if [[ $status != 2 || $(cat "$work/err") != "sorori-replay: cannot open \"$work/none.scn\": No such file or directory" ]]; then
  echo "FAIL: missing file: status $status, stderr: $(cat "$work/err")"
  failed=1
fi
# A command line in fault is refused before anything else: a pid that is not a whole
# positive number, a shots folder that does not exist, an unknown option or a second
# script, a clock to print beside a script to play or of no window number, each with the
# fault's line and the usage line, status 2.
printf 'move 1 2\n' >"$work/ok.scn"
usage='usage: sorori-replay [--pid PID] [--shots DIR] [--free-clock] SCRIPT | --clock WINDOW'
for args in "--pid abc|--pid" "--pid 12x|--pid" "--pid 0|--pid" "--pid -5|--pid" "--pid|--pid" \
  "--shots $work/none|--shots" "--bogus|unknown option \"--bogus\"" "$work/ok.scn|unexpected argument" \
  "--"$'\e'"]0;x"$'\a'"|unknown option \"--\\x1b]0;x\\x07\"" "--clock 12|--clock" "--clock abc|--clock"; do
  want=${args#*|}
  read -ra argv <<<"${args%%|*}"
  DISPLAY= "$replay" "${argv[@]}" "$work/ok.scn" >/dev/null 2>"$work/err"
  status=$?
  if [[ $status != 2 || $(sed -n 1p "$work/err") != "sorori-replay: "*"$want"* || $(sed -n 2p "$work/err") != "$usage" ||
        $(wc -l <"$work/err") != 2 ]]; then
    echo "FAIL: ${args%%|*}: status $status, stderr: $(cat "$work/err")"
    failed=1
  fi
done
exit $failed
