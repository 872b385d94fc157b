#!/usr/bin/env bash
# The check itself: it passes the fully hardened fixture and, for each fixture built with
# exactly one protection taken away, fails naming that protection and nothing else.
#   check_catches_missing.sh CHECK FORTIFY FULL NAME=EXE...
set -u
check=$1 fortify=$2 full=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "$full" >"$work/list"
out=$(bash "$check" "$fortify" "$work/list") || fail "the hardened fixture is refused: $out"
for pair in "$@"; do
  name=${pair%%=*} exe=${pair#*=}
  echo "$exe" >"$work/list"
  out=$(bash "$check" "$fortify" "$work/list") && fail "without $name the check passes: $out"
  [[ $out == *": no $name"* ]] || fail "without $name the check says: $out"
  others=$(sed "s/no $name[^,]*//" <<<"$out")
  [[ $others != *"no "* ]] || fail "without only $name the check also names: $out"
  echo "without $name: $out"
done
