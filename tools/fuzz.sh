#!/usr/bin/env bash
# Long fuzzing: builds the fuzz preset (clang, libFuzzer, ASan and UBSan) and
# runs every fuzz target, or those named, for SECONDS each (600 unless given).
#   tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 60 ansi_parser
# FUZZ_JOBS=N runs N targets at once (1 unless set). The seeds in the source
# tree are only read: each run grows a corpus of its own under
# build-fuzz/fuzz/long/NAME/, and finds (crash-*, leak-*, timeout-*, oom-*)
# land in build-fuzz/fuzz/long/ too, never in the tree. After a find,
# minimise it (`build-fuzz/fuzz/fuzz_NAME -minimize_crash=1 -runs=10000 FILE`),
# fix the fault and commit the minimised input into the target's corpus
# folder as a regression case. Prints one line a target and exits 1 when
# anything was found.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift $(( $# > 0 ? 1 : 0 ))
jobs=${FUZZ_JOBS:-1}

cmake --preset fuzz >/dev/null || exit 2
cmake --build --preset fuzz -j"$(nproc)" >/dev/null || { echo "fuzz.sh: the fuzz build failed" >&2; exit 2; }

long=build-fuzz/fuzz/long
mkdir -p "$long"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in build-fuzz/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("${program#build-fuzz/fuzz/fuzz_}")
  done
fi

# The seed folder of a target, from its ctest command line.
seeds_of() {
  ctest --test-dir build-fuzz -R "^fuzz_$1\$" -N -V 2>/dev/null |
    sed -n 's/.* \(\/[^ ]*corpus_[^ ]*\)$/\1/p' | tail -1
}

run_one() {
  local name=$1 seeds corpus log
  seeds=$(seeds_of "$name")
  corpus=$long/$name
  log=$long/$name.log
  mkdir -p "$corpus"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 \
    -artifact_prefix="$long/$name-" -print_final_stats=1 "$corpus" ${seeds:+"$seeds"} > "$log" 2>&1
  local status=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    echo "$name: ${runs:-?} runs, ${cov:-cov: ?}, $(ls "$corpus" | wc -l) inputs, clean"
  else
    echo "$name: FOUND after ${runs:-?} runs: $(ls "$long/$name"-* 2>/dev/null | tr '\n' ' ') (log $log)"
  fi
  return $status
}

failed=0
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
