#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (the libraries they need and the plug-ins, not the test
# suite) and runs each for a bounded number of inputs mutated from its seed corpus.
#   bash scripts/fuzz.sh [runs per target] [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh fuzz
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
FUZZ_BUILD=${QUORVALE_FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -DQUORVALE_FUZZ=ON -DQUORVALE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$FUZZ_BUILD" --target quorvale_fuzz -j"$(nproc)"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  bash fuzz/run.sh "$FUZZ_BUILD" "${1:-${QUORVALE_FUZZ_RUNS:-2000}}" "${2:-${QUORVALE_FUZZ_SECONDS:-60}}"
