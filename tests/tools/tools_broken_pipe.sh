#!/usr/bin/env bash
# The tools writing into a pipe whose reader has gone: the failed write is one line on
# stderr and the tool's status for it, not a kill by SIGPIPE.
#   tools_broken_pipe.sh STORM PLANNER
set -u
storm=$1 plan=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Descriptor 4 is the only end left open of a pipe with no reader.
mkfifo "$work/pipe"
exec 3<>"$work/pipe" 4>"$work/pipe" 3<&-

check() {  # STATUS LINE COMMAND...
  local want=$1 line=$2; shift 2
  "$@" >&4 2>"$work/err"
  local rc=$?
  [[ $rc == "$want" ]] || fail "$*: status $rc, want $want ($(cat "$work/err"))"
  [[ $(grep -v '^sorori-plan: [0-9]* reports' "$work/err") == "$line" ]] || fail "$*: stderr: $(cat "$work/err")"
}
check 3 "sorori-storm: cannot write to standard output" "$storm" --events 10
check 1 "sorori-plan: cannot write standard output: Broken pipe" "$plan"
echo "sorori-storm, sorori-plan into a pipe with no reader: one line, their status: ok"
