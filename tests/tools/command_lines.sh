#!/usr/bin/env bash
# Every tool's command line: a wrong one gives the tool's own first line on standard error
# and its status, --help prints the usage on standard output with status 0, and where a tool
# has a manual page its --help names every option the page does.
#   command_lines.sh SCRIPT_DRIVER PLANNER STORM HOWTO_PICTURES MAN_DIR [PROCBENCH]
set -u
driver=$1 planner=$2 storm=$3 howto=$4 man=$5 procbench=${6:-}
fail=0
# A tool that took a wrong argument for a name would write there: in a folder of our own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
usage_driver="usage: sorori-script [SCRIPT | -]   (reads standard input without SCRIPT or with -)"
usage_storm="usage: sorori-storm [--seed N] [--events N] [--plan SCRIPT] [--script FILE]"

# Rows: the wanted status, the wanted first line of stderr, the command, apart by @.
rows=(
  "2@$usage_driver@$driver a.scn b.scn"
  "2@$usage_driver@$driver -x"
  "2@$usage_driver@$driver --no-such-option"
  "2@$usage_driver@$driver -5"
  "2@$usage_driver@$driver ---x"
  "2@sorori-script: cannot open \"-x\": No such file or directory@$driver -- -x"
  "2@$usage_driver@$driver --summary"
  "2@$usage_driver@$driver --summary a.scn b.scn"
  "2@usage: sorori-plan [-o FILE]@$planner stray"
  "2@usage: sorori-plan [-o FILE]@$planner -o"
  "2@usage: sorori-plan [-o FILE]@$planner --bogus"
  "2@sorori-storm: unknown option \"--bogus\"@$storm --bogus 1"
  "2@sorori-storm: unexpected argument \"extra\"@$storm --events 10 extra"
  "2@sorori-storm: option '--seed' needs a value@$storm --seed"
  "2@sorori-storm: --seed wants a whole number, not \"x\"@$storm --seed x"
  # CLI11 alone would read -1 as the largest number and 0x10 as sixteen: another storm.
  "2@sorori-storm: --seed wants a whole number, not \"-1\"@$storm --seed -1"
  "2@sorori-storm: --seed wants a whole number, not \"0x10\"@$storm --seed 0x10"
  "2@sorori-storm: --events wants a whole number up to 2^40, not \"1099511627777\"@$storm --events 1099511627777"
  "2@sorori-storm: --events wants a whole number up to 2^40, not \"+5\"@$storm --events +5"
  "2@usage: sorori-howto-pictures OUTDIR@$howto "
  "2@usage: sorori-howto-pictures OUTDIR@$howto a b"
  "2@usage: sorori-howto-pictures OUTDIR@$howto -x"
)
if [[ -n $procbench ]]; then
  rows+=(
    # atoi once read "5x" as 5 and "x" as 0 (then one round), silently.
    "2@sorori-procbench: --rounds wants a whole number from 1 to 1000, not \"5x\"@$procbench --rounds 5x"
    "2@sorori-procbench: --rounds wants a whole number from 1 to 1000, not \"0\"@$procbench --rounds 0"
    "2@sorori-procbench: unknown option \"--bogus\"@$procbench --bogus 1"
    # What is refused is shown inert: a terminal escape in it stays text.
    "2@sorori-procbench: unknown option \"--\\x1b]0;x\\x07\"@$procbench --"$'\e'"]0;x"$'\a'
  )
fi
for row in "${rows[@]}"; do
  IFS='@' read -r want line command <<<"$row"
  read -r -a argv <<<"$command"
  QT_QPA_PLATFORM=offscreen timeout 20 "${argv[@]}" </dev/null >/dev/null 2>"${TMPDIR:-/tmp}/cl.$$"
  status=$?
  first=$(grep -v '^QStandardPaths' "${TMPDIR:-/tmp}/cl.$$" | head -n1)
  if [[ $status != "$want" || $first != "$line" ]]; then
    echo "FAIL: $command: status $status (want $want), first line: $first"
    fail=1
  fi
done
rm -f "${TMPDIR:-/tmp}/cl.$$"
echo "wrong command lines: ${#rows[@]} rows"

# --help: status 0, the usage first, nothing on stderr.
for tool in "$driver" "$planner" "$storm" "$howto" $procbench; do
  out=$("$tool" --help 2>"${TMPDIR:-/tmp}/cl.$$")
  status=$?
  name=$(basename "$tool")
  if [[ $status != 0 || $out != "usage: $name "* || -s ${TMPDIR:-/tmp}/cl.$$ ]]; then
    echo "FAIL: $name --help: status $status: ${out:0:120} $(cat "${TMPDIR:-/tmp}/cl.$$")"
    fail=1
  fi
done
rm -f "${TMPDIR:-/tmp}/cl.$$"

# --help onto a full disk: a failed write, in the tool's status for one, never 0.
for row in "3@$driver" "1@$planner" "3@$storm" "1@$howto"; do
  IFS='@' read -r want tool <<<"$row"
  err=$("$tool" --help 2>&1 >/dev/full)
  status=$?
  [[ $status == "$want" && $err == "$(basename "$tool"): cannot write the help to standard output" ]] ||
    { echo "FAIL: $(basename "$tool") --help >/dev/full: status $status (want $want): $err"; fail=1; }
done

# The manual page's options, each in --help.
for page in "$man"/sorori-script.6.in; do
  out=$("$driver" --help)
  while read -r option; do
    [[ $out == *"$option"* ]] || { echo "FAIL: $(basename "$page") names $option, --help does not"; fail=1; }
  done < <(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | grep -E '^\.B[IR]? ' | grep -oE '\\-\\-[a-z-]+' | sed 's/\\//g')
done
echo "--help of every tool, and the manual page's options: checked"
exit $fail
