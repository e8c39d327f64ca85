#!/usr/bin/env bash
# Sets up the machine, checks the format of changed files (scripts/check_format.sh), builds everything
# with the sanitizers on and warnings as errors, and runs every test, the fuzz targets' replays of their
# seed corpora among them. scripts/fuzz.sh runs the same targets under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each step says how long it took, so that CI logs show where the time goes.
step_start=$(date +%s)
step() {
  local now
  now=$(date +%s)
  echo "test.sh: $1 took $((now - step_start)) s" >&2
  step_start=$now
}
bash scripts/setup.sh
step "package setup"
bash scripts/check_format.sh
step "format check"
# Compiler caches hit across clones of the project: paths are hashed relative to the folder above it.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
BUILD=${QUORVALE_TEST_BUILD:-build-test}
# Warnings fail this build; the Release build users make leaves them warnings.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DQUORVALE_SANITIZE=ON -DQUORVALE_TESTS=ON -DQUORVALE_WERROR=ON
step "configure"
cmake --build "$BUILD" -j"$(nproc)"
step "sanitizer build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
step "tests"

