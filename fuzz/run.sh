#!/usr/bin/env bash
# Builds the scenario driver's fuzz target with clang and runs it for a bounded time.
#   fuzz/run.sh [SECONDS] [LIBFUZZER OPTIONS...]     (default 60 s)
# The seeds are the scenario files under tests/scenarios; what the fuzzer learns is kept in
# build-fuzz/corpus for the next run, and an input that fails is saved in
# build-fuzz/artifacts/ (replay it with build-fuzz/sorori-script-fuzz FILE). See docs/fuzzing.md.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run.sh [SECONDS] [LIBFUZZER OPTIONS...]" >&2; exit 2; }

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target sorori-script-fuzz >/dev/null
mkdir -p build-fuzz/corpus build-fuzz/artifacts
log=build-fuzz/fuzz.log
# -timeout: no input may take more than 10 s (the target keeps each to milliseconds).
if ! build-fuzz/sorori-script-fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/scenario.dict -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$@" \
    build-fuzz/corpus tests/scenarios >"$log" 2>&1; then
  grep -v '^#[0-9]' "$log" | tail -40 >&2
  echo "fuzz/run.sh: the fuzz target failed; the input is in build-fuzz/artifacts/" >&2
  exit 1
fi
grep -E '^Done [0-9]+ runs' "$log" | sed 's/^/fuzz: /'
grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" | sed 's/^/fuzz: /'
