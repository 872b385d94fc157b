#!/usr/bin/env bash
# plan_write_errors.sh SORORI_PLAN: the planner reports a scenario it cannot write as a
# failure with one line naming where, and keeps a stored file when it has written nothing.
plan=$1
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# expect_failure WHAT MESSAGE-PART COMMAND...: exit status 1 and the message on stderr.
expect_failure() {
  local what=$1 want=$2
  shift 2
  local err rc
  err=$("$@" 2>&1 >/dev/null)
  rc=$?
  if [[ $rc != 1 ]]; then
    echo "FAIL $what: exit status $rc"; fail=1
  elif [[ $err != *"$want"* ]]; then
    echo "FAIL $what: stderr was: $err"; fail=1
  else
    echo "ok   $what"
  fi
}

expect_failure "a missing folder" "sorori-plan: cannot write \"$tmp/none/run.scn\": No such file or directory" \
  "$plan" -o "$tmp/none/run.scn"
expect_failure "a full device" "sorori-plan: cannot write \"/dev/full\"" "$plan" -o /dev/full
expect_failure "standard output on a full device" "sorori-plan: cannot write standard output" \
  sh -c '"$1" > /dev/full' sh "$plan"

# A written scenario: exit 0, the same text as on standard output.
if "$plan" -o "$tmp/run.scn" 2>/dev/null && [[ -s $tmp/run.scn ]] && "$plan" 2>/dev/null | cmp -s - "$tmp/run.scn"; then
  echo "ok   a written file"
else
  echo "FAIL a written file"; fail=1
fi
exit $fail
