#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh" --tests

build="$here/build-test"
# The benchmarks are built too, so that they keep up with the program.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DFILORA_SANITIZE=ON -DFILORA_WERROR=ON \
  -DFILORA_TESTS=ON -DFILORA_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")

# The fuzz targets, for a bounded number of inputs each (long runs: README, "Fuzzing").
if [ $# -eq 0 ] && command -v clang++ >/dev/null; then
  "$here/fuzz/run.sh" --runs 2000
fi
