#!/usr/bin/env bash
# Whole-process benchmarks: times tessavor, with and without /NL, against `wc -l` and the
# grep | sort pipeline a user might write instead, on generated corpora, and prints medians,
# the ratios we track and peak memory.
#
#   bench/run_benchmarks.sh [RUNS]      (default 5 runs of each command)
#
# Corpora are generated once into build/bench/corpus (about 2.3 GB, of which the 1 GB file of
# few names serves the memory check with /NL) and kept for later runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=$root/build/bench
corpus=$build/corpus

cd "$root"  # the presets are looked up in the current directory
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
mkdir -p "$corpus"
tessavor=$build/tessavor

make_corpus() {  # NAME KIND LINES
  [ -s "$corpus/$1" ] || "$build/make_corpus" "$2" "$3" "$corpus/$1"
}
make_corpus TYPICAL.PRJ typical 1000000
make_corpus TYPICAL2.PRJ typical 2000000
make_corpus ASCEND.PRJ ascending 1000000
make_corpus SHUFFLE.PRJ shuffled 1000000
make_corpus DENSE.PRJ dense 1000000
make_corpus LONG.PRJ long 1000000
make_corpus REPEAT.PRJ repeat 60000000
# The demo is run from a copy, so that its report does not land among the examples.
cp "$root/examples/DEMO.PRJ" "$corpus/DEMO.PRJ"

# Runs a command once under /usr/bin/time for its peak memory (which also warms the page cache),
# then RUNS times timed by the shell's microsecond clock, since /usr/bin/time counts only
# hundredths and the small runs take less. Prints "median_seconds peak_kilobytes".
measure() {
  local times=() peak start stop out
  out=$(mktemp)
  if ! /usr/bin/time -f "%M" -o "$out" "$@" >/dev/null 2>&1 </dev/null; then
    echo "failed: $*" >&2
    exit 1
  fi
  peak=$(tail -n 1 "$out")
  rm -f "$out"
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 </dev/null
    stop=$EPOCHREALTIME
    times+=("$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.6f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v peak="$peak" '
    { t[NR] = $1 } END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
                         printf "%.4f %d\n", m, peak }'
}

pipeline() {  # the grep | sort cross reference a user might write instead
  LC_ALL=C grep -n -E 'LABEL|JUMP |PROCEDURE|CALL |EXECUTE |TRANSFER |COMMAND|[$%]' "$1" |
    LC_ALL=C sort -t: -k2 >/dev/null
}
export -f pipeline

# The symbol space figure of a report, summed from its listing of all elements: 23 per node,
# the name and its terminator, 6 per cell (head cell and one per occurrence).
symbol_space() {
  awk '
    /^ALPHA LISTING OF ALL ELEMENTS/ { listing = 1; next }
    /^PROJECT FILE:   / && listing { exit }
    listing && /^ *[0-9]+: / {
      sub(/\r$/, ""); count = $1; sub(/:$/, "", count)
      line = $0; sub(/^ *[0-9]+: /, "", line)
      match(line, /: (PROCEDURE & CALLS|EXECUTE OR TRANSFER|LABEL & JUMPS|SMART APPLICATION JUMP|COMMAND CALLS|PARAMETER|VARIABLE)$/)
      name = substr(line, 1, RSTART - 1); sub(/ +$/, "", name)
      space += length(name) + 1 + 23 + 6 * (count + 1)
    }
    END { printf "%d\n", space }' "$1"
}

echo "Whole-process wall times, median of $runs runs each; peak memory from /usr/bin/time -f %M."
printf '%-34s %10s %12s\n' "command" "median s" "peak KiB"
declare -A median peak
row() {  # KEY LABEL COMMAND...
  local key=$1 label=$2
  shift 2
  local result
  result=$(measure "$@")  # an assignment, so that a failed run stops the script
  read -r "median[$key]" "peak[$key]" <<<"$result"
  printf '%-34s %10s %12s\n' "$label" "${median[$key]}" "${peak[$key]}"
}
row typical "tessavor TYPICAL (1M lines)" "$tessavor" "$corpus/TYPICAL.PRJ"
row typical_nl "tessavor /NL TYPICAL" "$tessavor" /NL "$corpus/TYPICAL.PRJ"
row typical2 "tessavor TYPICAL2 (2M lines)" "$tessavor" "$corpus/TYPICAL2.PRJ"
row wc "wc -l TYPICAL" wc -l "$corpus/TYPICAL.PRJ"
row grep "grep | sort TYPICAL" bash -c 'pipeline "$0"' "$corpus/TYPICAL.PRJ"
row ascend "tessavor ASCEND" "$tessavor" "$corpus/ASCEND.PRJ"
row shuffle "tessavor SHUFFLE" "$tessavor" "$corpus/SHUFFLE.PRJ"
row ascend_nl "tessavor /NL ASCEND" "$tessavor" /NL "$corpus/ASCEND.PRJ"
row dense "tessavor DENSE" "$tessavor" "$corpus/DENSE.PRJ"
row dense_nl "tessavor /NL DENSE" "$tessavor" /NL "$corpus/DENSE.PRJ"
row long "tessavor LONG" "$tessavor" "$corpus/LONG.PRJ"
row repeat_nl "tessavor /NL REPEAT (1 GB)" "$tessavor" /NL "$corpus/REPEAT.PRJ"
row demo "tessavor DEMO.PRJ (examples)" "$tessavor" "$corpus/DEMO.PRJ"
row cat "cat DEMO.PRJ (examples)" cat "$corpus/DEMO.PRJ"

"$tessavor" "$corpus/TYPICAL.PRJ" >/dev/null
space=$(symbol_space "$corpus/TYPICAL.XRJ")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo
echo "1. ascending / shuffled time:            $(ratio "${median[ascend]}" "${median[shuffle]}")  (target <= 1.5)"
echo "2. typical 2M / 1M time:                 $(ratio "${median[typical2]}" "${median[typical]}")  (target <= 2.3)"
echo "3. typical / grep | sort time:           $(ratio "${median[typical]}" "${median[grep]}")  (target <= 1.0)"
echo "   typical / wc -l time:                 $(ratio "${median[typical]}" "${median[wc]}")"
echo "4. typical peak memory / symbol space:   $(ratio "$((peak[typical] * 1024))" "$space")  (target <= 3; symbol space $space bytes)"
echo "   /NL on 1 GB of few names, peak:       $((peak[repeat_nl] / 1024)) MiB  (target < 64)"
echo "5. DEMO / cat time:                      $(ratio "${median[demo]}" "${median[cat]}")  (target <= 3)"
