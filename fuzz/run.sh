#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build directory and runs
# each one over its seeds and what it finds.
# Usage: fuzz/run.sh [--runs N | --seconds S] [--jobs J]
#   --runs N     inputs per target (default 2000): what ./test.sh runs
#   --seconds S  time per target instead, for long runs
# Findings (crashes, leaks, timeouts) are written to build-fuzz/findings/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"
limit=(-runs=2000)
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) limit=(-runs="$2"); shift 2 ;;
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N | --seconds S] [--jobs J]" >&2; exit 2 ;;
  esac
done

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DFILORA_FUZZ=ON -DFILORA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/findings"
status=0
for target in "$build"/fuzz/fuzz_*; do
  name="${target##*/fuzz_}"
  work="$build/corpus/$name"  # grows as the fuzzer finds new paths; the seeds stay as they are
  mkdir -p "$work"
  echo "fuzz $name: ${limit[*]}"
  parallel=()
  if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
  if ! (cd "$build/findings" && "$target" "${limit[@]}" "${parallel[@]}" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/$name-" -print_final_stats=0 \
      "$work" "$here/fuzz/corpus/$name" >"$build/findings/$name.log" 2>&1); then
    echo "fuzz $name: FINDING, see $build/findings/$name.log" >&2
    tail -n 30 "$build/findings/$name.log" >&2
    status=1
  fi
done
exit $status
