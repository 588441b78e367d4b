#!/usr/bin/env bash
# Whole-process timing of the program model: a program of 1,000 generated files (about 106 MB,
# `make_corpus program`), read as one program on all processors (`--graph files`, and on one
# processor with taskset -c 0) against `--check --project` of the same files, which reads them
# one after another. Runs the commands in turn, RUNS rounds, and prints each one's median time
# and the median of the pair ratios to the check. Then the static site of the same files
# (`--html`, on all processors) against a report run of each file in turn, with its peak memory.
# The site takes about 2.8 GB on the disk while it stands, and is removed after each round.
#
#   bench/program_benchmark.sh [RUNS] [BUILD]    (default 5 rounds; BUILD default build/default)
#
# The corpus goes into BUILD/bench-program and is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=${2:-$root/build/default}
corpus=$build/bench-program
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus"
"$build/make_corpus" program 4000000 "$corpus"
cd "$corpus"
files=(F*.PRJ)
echo "$(du -sh . | cut -f1) in ${#files[@]} files, $(nproc) processors"

# Prints the seconds that the command takes, its output thrown away.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true  # the check ends with 1 on its warnings
  echo "$EPOCHREALTIME - $start" | bc -l
}

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

model=() check=() single=() ratio=() single_ratio=()
for ((round = 0; round < runs; round++)); do
  m=$(seconds "$build/tessavor" --graph files "${files[@]}")
  c=$(seconds "$build/tessavor" --check --project "${files[@]}")
  s=$(seconds taskset -c 0 "$build/tessavor" --graph files "${files[@]}")
  model+=("$m") check+=("$c") single+=("$s")
  ratio+=("$(echo "$m / $c" | bc -l)") single_ratio+=("$(echo "$s / $c" | bc -l)")
done
printf '%-40s %8.3f s\n' "--graph files, all processors" "$(printf '%s\n' "${model[@]}" | median)"
printf '%-40s %8.3f s\n' "--graph files, taskset -c 0" "$(printf '%s\n' "${single[@]}" | median)"
printf '%-40s %8.3f s\n' "--check --project" "$(printf '%s\n' "${check[@]}" | median)"
printf '%-40s %8.3f\n' "model / check, median of pairs" "$(printf '%s\n' "${ratio[@]}" | median)"
printf '%-40s %8.3f\n' "one processor / check, median of pairs" \
  "$(printf '%s\n' "${single_ratio[@]}" | median)"

site=() reports=()
for ((round = 0; round < runs; round++)); do
  site+=("$(seconds "$build/tessavor" --html "$corpus/site" "${files[@]}")")
  rm -rf "$corpus/site"
  start=$EPOCHREALTIME
  for file in "${files[@]}"; do "$build/tessavor" "$file" >/dev/null 2>&1 || true; done
  reports+=("$(echo "$EPOCHREALTIME - $start" | bc -l)")
  rm -f ./*.XRJ
done
printf '%-40s %8.3f s\n' "--html, all processors" "$(printf '%s\n' "${site[@]}" | median)"
printf '%-40s %8.3f s\n' "a report run of each file" "$(printf '%s\n' "${reports[@]}" | median)"
peak=$( { /usr/bin/time -f %M "$build/tessavor" --html "$corpus/site" "${files[@]}" >/dev/null; } 2>&1 | tail -1)
rm -rf "$corpus/site"
printf '%-40s %8s KB\n' "--html, peak memory" "$peak"
