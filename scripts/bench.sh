#!/usr/bin/env bash
# Builds the benchmarks in Release, writes the largest databases (4 x 1000
# records of the widest layouts, full comment pages), runs every figure
# beside its floor and prints the table of the README's Performance section.
# The same floors as whole processes (cp, grep, sort -f) follow it, then the
# bytes and write() calls sent to a pseudo-terminal per key.
#
# Usage: scripts/bench.sh [--quick]   (run it on the disk the data lives on:
#        the scratch directory is made in the current directory)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
min_time=1
if [ "${1:-}" = "--quick" ]; then min_time=0.2; fi

build="$here/build-bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFILORA_TESTS=OFF \
  -DFILORA_BENCH=ON >/dev/null
cmake --build "$build" --target filora_bench filora_bench_data_tool filora_term_bench -j"$(nproc)" >/dev/null

work="$(mktemp -d "$PWD/filora-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$build/filora_bench" --benchmark_min_time="$min_time" --benchmark_format=json \
  --benchmark_out="$work/figures.json" --benchmark_out_format=json >/dev/null 2>"$work/bench.log" ||
  { cat "$work/bench.log" >&2; exit 1; }
"$build/filora_bench_data" "$work/data"

python3 - "$work" <<'PY'
import json, os, subprocess, sys, time

work = sys.argv[1]
data = os.path.join(work, "data")
runs = json.load(open(os.path.join(work, "figures.json")))["benchmarks"]
by_name = {r["name"]: r for r in runs}

def ms(r):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r["time_unit"]]
    return r["real_time"] * scale

print("| operation (largest databases, 1000 records) | time | floor, measured in the same run | ratio |")
print("|---|---:|---|---:|")
for r in runs:
    name = r["name"]
    if name.endswith(" (floor)") or (name + " (floor)") not in by_name:
        continue
    f = by_name[name + " (floor)"]
    print(f"| {name} | {ms(r):.3f} ms | {f.get('label', '')}: {ms(f):.3f} ms | {ms(r) / ms(f):.1f}x |")

# The floors as whole processes, best of 20 runs each.
def best(cmd, stdout=subprocess.DEVNULL):
    times = []
    for _ in range(20):
        t = time.perf_counter()
        subprocess.run(cmd, cwd=data, stdout=stdout, check=False)
        times.append(time.perf_counter() - t)
    return min(times) * 1000

with open(os.path.join(data, "file1.dat"), "rb") as f:
    raw = f.read()
# The City field of every People record, one a line, for sort -f.
offset = 1 + 50 + 1 + 62
length = len(raw) // 1000
with open(os.path.join(data, "cities.txt"), "wb") as out:
    for r in range(1000):
        at = r * length + offset
        out.write(raw[at + 1:at + 1 + raw[at]] + b"\n")
printed = next(r for r in runs if r["name"] == "print Whole Records")["bytes"]
with open(os.path.join(data, "printed.prn"), "wb") as out:
    out.write((raw * 2)[:int(printed)])
print()
print("| whole-process floor | time |")
print("|---|---:|")
print(f"| cp of the data file of People ({len(raw) // 1024} KiB) | {best(['cp', 'file1.dat', 'copy.dat']):.2f} ms |")
print(f"| cp of as many bytes as Whole Records prints ({int(printed) // 1024} KiB) | {best(['cp', 'printed.prn', 'copy.prn']):.2f} ms |")
print(f"| grep -ic berg of the data file | {best(['grep', '-aic', 'berg', 'file1.dat']):.2f} ms |")
print(f"| sort -f of the 1000 City fields | {best(['sort', '-f', 'cities.txt']):.2f} ms |")
PY

echo
"$build/filora_term_bench" "$work/data"
echo
"$build/filora_term_bench" --term tmux-256color "$work/data"
