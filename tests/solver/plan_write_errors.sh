#!/usr/bin/env bash
# plan_write_errors.sh SORORI_PLAN PLANNED.scn: the planner reports a scenario it cannot
# write as a failure with one line naming where, and writes one it can as the planned run's
# text (PLANNED.scn, written once for the suite from the same plan). The ways a write fails
# are taken one by one where the planner's writing is tested (PlanOutput); here the
# planner itself, once failing and once writing.
plan=$1 planned=$2
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

err=$("$plan" -o "$tmp/none/run.scn" 2>&1 >/dev/null)
rc=$?
if [[ $rc != 1 || $err != *"sorori-plan: cannot write the plan to \"$tmp/none/run.scn\": the folder \"$tmp/none\": No such file or directory"* ]]; then
  echo "FAIL a missing folder: exit status $rc, stderr: $err"; fail=1
else
  echo "ok   a missing folder"
fi

# A written scenario: exit 0, the planned run's text.
if "$plan" -o "$tmp/run.scn" 2>/dev/null && [[ -s $tmp/run.scn ]] && cmp -s "$planned" "$tmp/run.scn"; then
  echo "ok   a written file"
else
  echo "FAIL a written file"; fail=1
fi
exit $fail
