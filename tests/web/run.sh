#!/usr/bin/env bash
# The web build's tests, run by scripts/test after ctest:
#   1. the scenario driver built as WebAssembly, run by node, against the native driver:
#      every scenario file and a table of faulty inputs give the same output, the same
#      messages and the same exit status;
#   2. the page in headless Chromium (tests/web/page_test.py), played with real pointer
#      input and held against the window host's offscreen renders; its screenshots stay
#      in build-web/page-shots/;
#   3. the page's runs in Chromium (tests/web/runs_test.py): runs played by pointer, saved
#      and replayed by the native driver, run files and share links watched, the best kept
#      in the browser's storage; page-runs.png there shows the run controls.
#   4. how often the page wakes at rest and among the crosses (tests/web/wake_test.py);
#   5. the page installed and offline (tests/web/install_test.py): its service worker, a
#      reload with the network off, a new build waiting for the title, and Lighthouse's
#      installability audits (Lighthouse installed by scripts/ensure-lighthouse).
#   6. the page served by a board (tests/web/board_test.py): the best sent from the run
#      controls and ranked, a run sent offline sent later, the first entry watched and
#      raced; page-board.png there shows the board view.
# Usage: tests/web/run.sh [NATIVE_BUILD_DIR]   (default build, as scripts/test builds it)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
native=$build/tools/sorori-script
reference=$build/tests/web/sorori-web-reference
game=$build/app/game/sorori-maze
for tool in "$native" "$reference" "$game"; do
  [[ -x $tool ]] || { echo "tests/web: no $tool (build the native tree first)" >&2; exit 1; }
done

scripts/web --build-only >/dev/null
wasm=(node build-web/tools/sorori-script.js)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# same NAME STDIN_FILE ARGS...: both drivers on the same input agree in everything.
same() {
  local name=$1 input=$2
  shift 2
  local n=0 w=0
  "$native" "$@" <"$input" >"$work/n.out" 2>"$work/n.err" || n=$?
  "${wasm[@]}" "$@" <"$input" >"$work/w.out" 2>"$work/w.err" || w=$?
  if [[ $n == "$w" ]] && cmp -s "$work/n.out" "$work/w.out" && cmp -s "$work/n.err" "$work/w.err"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL driver: $name (exit $n native, $w WebAssembly)"
    diff <(head -c 2000 "$work/n.out"; cat "$work/n.err") <(head -c 2000 "$work/w.out"; cat "$work/w.err") | head -20 || true
  fi
}

# Every scenario file, by name.
while IFS= read -r f; do
  same "$f" /dev/null "$f"
done < <(find tests/scenarios -name '*.scn' | sort)

# Faulty and unusual inputs: name, then the script on standard input ('-' for none).
cases=(
  "script on standard input|tick 2\nmove 1500 1500\ndump\n"
  "a line that cannot be read|tick 1\nwobble 3\ndump\n"
  "a command once the program has ended|close\ntick 1\n"
  "a negative tick|tick -4\n"
  "an empty script|"
)
for c in "${cases[@]}"; do
  printf '%b' "${c#*|}" >"$work/in.scn"
  same "${c%%|*}" "$work/in.scn"
done
printf 'dump\n' >"$work/in.scn"
same "a file that cannot be opened" /dev/null "$work/no such file.scn"
same "two files" /dev/null "$work/in.scn" "$work/in.scn"
same "an unknown option" /dev/null --no-such-option
same "the help" /dev/null --help

echo "tests/web: driver $passed passed, $failed failed"

# The window host's renders of every screen; the clear screen with the seconds the stored
# winning run takes on the driver's clock.
seconds=$("$native" tests/scenarios/solver/winning_run.scn | python3 -c '
import json, sys
for line in sys.stdin:
    d = json.loads(line)
    if d["screen"] == "ゲームクリア":
        print(d["vars"]["ElapsedSeconds"])
        break')
mkdir -p "$work/reference"
QT_QPA_PLATFORM=offscreen "$reference" "$work/reference" "$seconds"
rm -rf build-web/page-shots
# The page's suites, each in a browser of its own: side by side where the machine has the
# cores for it, one after the other where it has not. The wake count, which counts what
# the page's timers do, always runs alone, after the others.
lighthouse=""
install_pre=0
lighthouse=$(scripts/ensure-lighthouse) || install_pre=1
suites=(page runs install board)
suite() {
  case $1 in
    page) python3 tests/web/page_test.py build-web/site "$work/reference" tests/scenarios build-web/page-shots ;;
    runs) python3 tests/web/runs_test.py build-web/site "$native" "$game" tests/scenarios build-web/page-shots ;;
    install)
      if [[ $install_pre != 0 ]]; then
        echo "FAIL install: Lighthouse could not be installed (scripts/ensure-lighthouse)"
        return 1
      fi
      python3 tests/web/install_test.py build-web/site tests/scenarios "$lighthouse" ;;
    board)
      if [[ -x $build/board/sorori-board ]]; then
        python3 tests/web/board_test.py build-web/site "$build/board/sorori-board" tests/scenarios build-web/page-shots \
          build-web/sorori-maze.html
      else
        echo "tests/web: the board view is not tried: no $build/board/sorori-board"
      fi ;;
  esac
}
declare -A status=()
if (($(nproc) >= 8)); then
  declare -A pid=()
  for s in "${suites[@]}"; do
    suite "$s" >"$work/$s.log" 2>&1 &
    pid[$s]=$!
  done
  for s in "${suites[@]}"; do
    status[$s]=0
    wait "${pid[$s]}" || status[$s]=$?
    cat "$work/$s.log"
  done
else
  for s in "${suites[@]}"; do
    status[$s]=0
    suite "$s" || status[$s]=$?
  done
fi
wakes=0
python3 tests/web/wake_test.py build-web/site tests/scenarios || wakes=$?
[[ $failed == 0 && ${status[page]} == 0 && ${status[runs]} == 0 && ${status[install]} == 0 && ${status[board]} == 0 &&
  $wakes == 0 ]]
