#!/usr/bin/env bash
# The driver as a command, where its input or output fails or its arguments are wrong: each
# case must give a non-zero status and a message on stderr naming the reason.
#   sorori_script_io.sh DRIVER CASE
set -u
drv=$1 case=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect STATUS PATTERN: the last run's status and a line of its stderr.
expect() {
  if [[ $status != "$1" ]]; then
    echo "$case: status $status, want $1; stderr: $(cat "$work/err")"
    exit 1
  fi
  if ! grep -q -- "$2" "$work/err"; then
    echo "$case: stderr lacks '$2': $(cat "$work/err")"
    exit 1
  fi
  if [[ $(wc -l <"$work/err") != 1 ]]; then
    echo "$case: want one line on stderr: $(cat "$work/err")"
    exit 1
  fi
}

case $case in
  dash_reads_stdin)
    echo dump | "$drv" - >"$work/out" 2>"$work/err"
    status=$?
    [[ $status == 0 ]] || { echo "status $status: $(cat "$work/err")"; exit 1; }
    grep -q '^{"t_ms":0,"screen":"タイトル"' "$work/out" || { echo "no dump: $(head -c 200 "$work/out")"; exit 1; }
    ;;
  directory)
    mkdir "$work/dir"
    "$drv" "$work/dir" >/dev/null 2>"$work/err"
    status=$?
    expect 2 "cannot read \"$work/dir\": Is a directory"
    ;;
  directory_on_stdin)
    "$drv" <"$work" >/dev/null 2>"$work/err"
    status=$?
    expect 2 "cannot read standard input: Is a directory"
    ;;
  missing_file)
    "$drv" "$work/none.scn" >/dev/null 2>"$work/err"
    status=$?
    expect 2 "cannot open \"$work/none.scn\": No such file or directory"
    ;;
  unreadable_file)
    # Opens, but every read fails (address 0 of the process is never mapped), as a file
    # on a failing disk does.
    "$drv" /proc/self/mem >/dev/null 2>"$work/err"
    status=$?
    expect 2 "cannot read \"/proc/self/mem\": Input/output error"
    ;;
  full_disk)
    printf 'dump\nwait 10\ndump\n' | "$drv" >/dev/full 2>"$work/err"
    status=$?
    expect 3 "line 1: dump: cannot write the output: No space left on device"
    ;;
  closed_stdout)
    printf 'dump\n' | "$drv" >&- 2>"$work/err"
    status=$?
    expect 3 "line 1: dump: cannot write the output: Bad file descriptor"
    ;;
  closed_stdout_script_file)
    # With stdout closed, the script itself is opened on descriptor 1.
    printf 'wait 5\ndump\n' >"$work/a.scn"
    "$drv" "$work/a.scn" >&- 2>"$work/err"
    status=$?
    expect 3 "line 2: dump: cannot write the output: Bad file descriptor"
    ;;
  fifo_or_device)
    # Opening a FIFO nobody writes to would wait for ever; a device is no script either.
    mkfifo "$work/fifo"
    for args in "$work/fifo" "--summary $work/fifo" /dev/null "--summary /dev/null"; do
      # shellcheck disable=SC2086
      timeout 20 "$drv" $args >/dev/null 2>"$work/err"
      status=$?
      what="a FIFO"
      [[ $args == */dev/null ]] && what="a character device"
      expect 2 "cannot open \"${args##* }\": $what, not a regular file"
    done
    ;;
  broken_pipe)
    # A pipe whose reader has gone: descriptor 4 is its only end left open.
    mkfifo "$work/pipe"
    exec 3<>"$work/pipe" 4>"$work/pipe" 3<&-
    printf 'dump\nwait 10\ndump\n' | "$drv" >&4 2>"$work/err"
    status=$?
    expect 3 "line 1: dump: cannot write the output: Broken pipe"
    printf 'wait 5\n' >"$work/a.scn"
    "$drv" --summary "$work/a.scn" >&4 2>"$work/err"
    status=$?
    expect 3 "cannot write the summary"
    ;;
  usage)
    for args in "a.scn b.scn" "-x" "--no-such-option"; do
      # shellcheck disable=SC2086
      "$drv" $args </dev/null >/dev/null 2>"$work/err"
      status=$?
      [[ $status == 2 ]] || { echo "$args: status $status, want 2"; exit 1; }
      grep -q '^usage: sorori-script' "$work/err" || { echo "$args: no usage line: $(cat "$work/err")"; exit 1; }
    done
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
exit 0
