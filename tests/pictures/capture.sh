#!/usr/bin/env bash
# Pictures of every screen of both hosts, the Qt window (its renderer, and the window itself
# with a scenario played into it) and the page in headless Chromium, at device pixel ratios
# 1, 1.5 and 2, each at a fixed instant of a fixed scenario: the title once its heading has
# come to rest, the eight how-to pages, the course at rest before the S mark, the stored
# winning run at fixed instants (the gates and crosses on the move), its clear screen, and
# the game over of the stored losing run.
#   tests/pictures/capture.sh --build DIR --web DIR --out DIR [--check]
#     --build  a native build folder (it holds tests/pictures/sorori-picture-at and
#              sorori-window-at)
#     --web    a web build folder (it holds site/)
#     --out    where desktop-R/*.png, window-R/*.png and page-R/*.png go (made if
#              missing; must be empty)
#     --check  capture twice and hold the two against each other (tests/pictures/compare.py)
# Then: tests/pictures/compare.py BEFORE_DIR AFTER_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() { echo "usage: tests/pictures/capture.sh --build DIR --web DIR --out DIR [--check]" >&2; exit 2; }
build= web= out= check=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) [[ $# -ge 2 ]] || usage; build=$2; shift ;;
    --web) [[ $# -ge 2 ]] || usage; web=$2; shift ;;
    --out) [[ $# -ge 2 ]] || usage; out=$2; shift ;;
    --check) check=1 ;;
    *) usage ;;
  esac
  shift
done
[[ -n $build && -n $web && -n $out ]] || usage
tool=$build/tests/pictures/sorori-picture-at
window_tool=$build/tests/pictures/sorori-window-at
for t in "$tool" "$window_tool"; do
  [[ -x $t ]] || { echo "capture: no $t (build the native tree with its tests: cmake --build $build --target sorori-picture-at sorori-window-at)" >&2; exit 1; }
done
[[ -f $web/site/index.html ]] || { echo "capture: no $web/site/index.html (build the page: scripts/web --build-only)" >&2; exit 1; }
command -v chromium >/dev/null || { echo "capture: no chromium on this machine" >&2; exit 1; }
if [[ -e $out ]] && [[ -n $(find "$out" -mindepth 1 -maxdepth 1 ! -name READY ! -name HOWTO.txt -print -quit) ]]; then
  echo "capture: $out is not empty; give a new folder" >&2
  exit 1
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

take() {
  mkdir -p "$2"
  python3 "$here/capture.py" --picture-at "$tool" --window-at "$window_tool" --site "$web/site" --out "$2" --work "$1"
}
mkdir -p "$work/first"
take "$work/first" "$out"
if [[ $check == 1 ]]; then
  mkdir -p "$work/second" "$work/again"
  take "$work/second" "$work/again" >/dev/null
  echo "capture: the same code captured twice:"
  python3 "$here/compare.py" "$out" "$work/again"
fi
