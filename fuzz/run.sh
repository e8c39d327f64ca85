#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded number of inputs mutated from its seed
# corpus, one line per target. The seed corpora are only read: new inputs go to a scratch folder,
# findings to <build>/fuzz-artifacts/.
#   fuzz/run.sh [build folder] [runs per target] [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-fuzz}
RUNS=${2:-2000}
SECONDS_EACH=${3:-60}
TARGETS=(json obj extrude particles arb records assoc override seq_main seq_controls project png jpeg)
# Faults of the host layer awaiting a fix in host/src (none open): leaks in fuzz/host_faults_leak.supp,
# undefined behaviour in fuzz/host_faults_ub.supp. The image decoders may allocate up to their pixel
# budget, so the footage targets run in a child process that may run out of the fuzzer's memory
# limit (exit code 71) without failing the run.
# fuzz_project mutates with the project format's keys and words (fuzz/project.dict).
declare -A EXTRA=([png]="-fork=1 -ignore_ooms=1" [jpeg]="-fork=1 -ignore_ooms=1" [project]="-dict=fuzz/project.dict")
OOM_EXIT=71

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
ARTIFACTS="$BUILD/fuzz-artifacts"
mkdir -p "$ARTIFACTS"
# The caller's sanitizer options come last and win.
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/host_faults_leak.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/fuzz/host_faults_ub.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

failed=()
for t in "${TARGETS[@]}"; do
  mkdir -p "$SCRATCH/$t"
  log="$SCRATCH/$t.log"
  start=$(date +%s)
  status=0
  # shellcheck disable=SC2086 # EXTRA holds several flags
  "$BUILD/fuzz/fuzz_$t" -runs="$RUNS" -max_total_time="$SECONDS_EACH" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$ARTIFACTS/$t-" ${EXTRA[$t]:-} "$SCRATCH/$t" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  seconds=$(( $(date +%s) - start ))
  runs=$(sed -n -e 's/^stat::number_of_executed_units: *//p' -e 's/^INFO: fuzzed for \([0-9]*\) iterations.*/\1/p' \
    "$log" | tail -1)
  seeds=$(find "fuzz/corpus/$t" -type f | wc -l)
  found=$(find "$SCRATCH/$t" -type f | wc -l)
  # A forked run ends with the code of its last failed child, also of one that ran out of memory.
  ooms=$(sed -n 's|.*oom/timeout/crash: \([0-9]*\)/.*|\1|p' "$log" | tail -1)
  [ "${ooms:-0}" -eq 0 ] && ooms=""
  if [ "$status" -eq "$OOM_EXIT" ] && [[ "${EXTRA[$t]:-}" == *-ignore_ooms=1* ]]; then
    status=0
  fi
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$t: ok, ${runs:-?} inputs in ${seconds}s, $seeds seeds, $found new corpus entries${ooms:+, $ooms out of memory (known)}"
  else
    echo "fuzz_$t: FAILED (exit $status) after ${runs:-?} inputs in ${seconds}s; input kept in $ARTIFACTS/"
    grep -E "ERROR|SUMMARY|runtime error|==[0-9]+==" "$log" | head -20 || true
    failed+=("fuzz_$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
