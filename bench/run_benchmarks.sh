#!/usr/bin/env bash
# Whole-process benchmarks: times tessavor, with and without /NL, against `wc -l`, `cat` and the
# grep | sort pipeline a user might write instead, on generated corpora; prints medians, peak
# memory and the ratios we track; and checks that every report and every redirected console
# byte is the same as a reference build's.
#
#   bench/run_benchmarks.sh [RUNS]      (default 5 runs of each command)
#
# REFERENCE=/path/to/tessavor names the reference build, for example a Release build of main in
# a worktree of its own; without it the comparison and the "before" column are left out.
# When the reference predates the wide-number rows (a line of six or more digits set off from
# the number before it by a blank), set REFERENCE_WITHOUT_WIDE_ROWS=1: reports of files of
# 100,000 lines or more are then compared with single blanks between two digits of the
# line-number rows taken out of both; every other byte, and every file below 100,000 lines,
# is compared as it stands.
#
# Corpora are generated once into build/bench/corpus (about 2.5 GB, of which the 1 GB file of
# few names serves the memory check with /NL) and kept for later runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=$root/build/bench
corpus=$build/corpus
reference=${REFERENCE:-}
without_wide_rows=${REFERENCE_WITHOUT_WIDE_ROWS:-0}

cd "$root"  # the presets are looked up in the current directory
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
mkdir -p "$corpus"
tessavor=$build/tessavor
if [ -n "$reference" ] && [ ! -x "$reference" ]; then
  echo "REFERENCE is not a program: $reference" >&2
  exit 1
fi

make_corpus() {  # NAME KIND LINES
  [ -s "$corpus/$1" ] || "$build/make_corpus" "$2" "$3" "$corpus/$1"
}
make_corpus TYPICAL.PRJ typical 1000000
make_corpus TYPICAL2.PRJ typical 2000000
make_corpus TYPICAL5.PRJ typical 5000000
make_corpus REPORT.PRJ report 1000000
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
  printf '%s\n' "${times[@]}" | median_of | awk -v peak="$peak" '{ printf "%.4f %d\n", $1, peak }'
}

median_of() {  # the median of the numbers on standard input, one a line
  sort -g | awk '{ t[NR] = $1 } END { printf "%.6f\n", (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

pipeline() {  # the grep | sort cross reference a user might write instead
  LC_ALL=C grep -n -E 'LABEL|JUMP |PROCEDURE|CALL |EXECUTE |TRANSFER |COMMAND|[$%]' "$1" |
    LC_ALL=C sort -t: -k2 >/dev/null
}
export -f pipeline

# The program run RUNS times on FILE inside a tmux pane of 100 x 30 cells, each run timed by the
# shell inside the pane; prints the median. The pane is the program's terminal, so this is the
# cost of drawing the progress line that a user sees.
terminal_median() {  # PROGRAM FILE
  local work socket waited
  work=$(mktemp -d)
  socket=$work/socket
  cat >"$work/inside.sh" <<EOF
cd "$corpus"
for ((i = 0; i < $runs + 1; i++)); do
  start=\$EPOCHREALTIME
  "$1" "$2"
  stop=\$EPOCHREALTIME
  [ \$i -gt 0 ] && echo "\$start \$stop" >>"$work/times"
done
touch "$work/done"
EOF
  env -u TMUX TERM=xterm tmux -f /dev/null -S "$socket" new-session -d -x 100 -y 30 \
    "bash $work/inside.sh"
  for ((waited = 0; waited < 6000; waited++)); do
    [ -e "$work/done" ] && break
    sleep 0.1
  done
  env -u TMUX tmux -S "$socket" kill-server >/dev/null 2>&1 || true
  if [ ! -e "$work/done" ]; then
    echo "the terminal runs did not finish" >&2
    exit 1
  fi
  awk '{ printf "%.6f\n", $2 - $1 }' "$work/times" | median_of
  rm -rf "$work"
}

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

# A report with its time stamp masked and, where the reference predates the wide-number rows,
# the single blanks between two digits of its line-number rows taken out.
comparable_report() {  # REPORT LINES
  if [ "$without_wide_rows" = 1 ] && [ "$2" -ge 100000 ]; then
    sed '6s/ --- AS OF .*/ --- AS OF/' "$1" |
      perl -pe '$rows = 1 if /^ALPHA LISTING/; if ($rows && /^(     |    >)/) { 1 while s/(\d) (\d)/$1$2/ }'
  else
    sed '6s/ --- AS OF .*/ --- AS OF/' "$1"
  fi
}

# Runs the reference and this build on hard links of each file, with and without /NL, and
# compares the reports and the redirected console output. Prints one line per difference and
# the number of files compared.
compare_outputs() {  # MODES FILE... (MODES: "both" or "/NL")
  local work=$build/compare differences=0 compared=0 name report lines mode modes=("" /NL)
  [ "$1" = /NL ] && modes=(/NL)
  shift
  rm -rf "$work"
  mkdir -p "$work/reference" "$work/candidate"
  for file in "$@"; do
    name=$(basename "$file")
    report=${name:0:${#name}-3}XR${name: -1}
    lines=$(wc -l <"$file")
    for side in reference candidate; do ln -f "$file" "$work/$side/$name"; done
    for mode in "${modes[@]}"; do
      (cd "$work/reference" && "$reference" $mode "$name" >console.txt 2>&1 </dev/null) || true
      (cd "$work/candidate" && "$tessavor" $mode "$name" >console.txt 2>&1 </dev/null) || true
      if ! cmp -s <(comparable_report "$work/reference/$report" "$lines") \
        <(comparable_report "$work/candidate/$report" "$lines"); then
        echo "   report differs: $name $mode"
        differences=$((differences + 1))
      fi
      if ! cmp -s "$work/reference/console.txt" "$work/candidate/console.txt"; then
        echo "   console output differs: $name $mode"
        differences=$((differences + 1))
      fi
      compared=$((compared + 1))
    done
    rm -f "$work"/*/"$name" "$work"/*/"$report"
  done
  echo "   $compared runs compared, $differences differences"
  [ "$differences" -eq 0 ]
}

echo "Whole-process wall times, median of $runs runs each; peak memory from /usr/bin/time -f %M."
echo "Cores: $(nproc)"
printf '%-34s %10s %12s %10s %12s\n' "command" "median s" "peak KiB" "ref s" "ref KiB"
declare -A median peak ref_median ref_peak
row() {  # KEY LABEL COMMAND... (a command that starts with "$tessavor" is also run as the reference)
  local key=$1 label=$2
  shift 2
  local result ref_result=""
  result=$(measure "$@")  # an assignment, so that a failed run stops the script
  read -r "median[$key]" "peak[$key]" <<<"$result"
  if [ -n "$reference" ] && [ "$1" = "$tessavor" ]; then
    shift
    ref_result=$(measure "$reference" "$@")
    read -r "ref_median[$key]" "ref_peak[$key]" <<<"$ref_result"
  fi
  printf '%-34s %10s %12s %10s %12s\n' "$label" "${median[$key]}" "${peak[$key]}" \
    "${ref_median[$key]:-}" "${ref_peak[$key]:-}"
}
row typical "tessavor TYPICAL (1M lines)" "$tessavor" "$corpus/TYPICAL.PRJ"
row typical_nl "tessavor /NL TYPICAL" "$tessavor" /NL "$corpus/TYPICAL.PRJ"
row typical2 "tessavor TYPICAL2 (2M lines)" "$tessavor" "$corpus/TYPICAL2.PRJ"
row wc "wc -l TYPICAL" wc -l "$corpus/TYPICAL.PRJ"
row grep "grep | sort TYPICAL" bash -c 'pipeline "$0"' "$corpus/TYPICAL.PRJ"
row report "tessavor REPORT (1M lines)" "$tessavor" "$corpus/REPORT.PRJ"
row report_nl "tessavor /NL REPORT" "$tessavor" /NL "$corpus/REPORT.PRJ"
row report_wc "wc -l REPORT" wc -l "$corpus/REPORT.PRJ"
row report_grep "grep | sort REPORT" bash -c 'pipeline "$0"' "$corpus/REPORT.PRJ"
row ascend "tessavor ASCEND" "$tessavor" "$corpus/ASCEND.PRJ"
row shuffle "tessavor SHUFFLE" "$tessavor" "$corpus/SHUFFLE.PRJ"
row dense "tessavor DENSE" "$tessavor" "$corpus/DENSE.PRJ"
row dense_nl "tessavor /NL DENSE" "$tessavor" /NL "$corpus/DENSE.PRJ"
row long "tessavor LONG" "$tessavor" "$corpus/LONG.PRJ"
row typical5 "tessavor TYPICAL5 >/dev/null" "$tessavor" "$corpus/TYPICAL5.PRJ"
row repeat_nl "tessavor /NL REPEAT (1 GB)" "$tessavor" /NL "$corpus/REPEAT.PRJ"
row demo "tessavor DEMO.PRJ (examples)" "$tessavor" "$corpus/DEMO.PRJ"
row cat "cat DEMO.PRJ (examples)" cat "$corpus/DEMO.PRJ"
terminal=$(terminal_median "$tessavor" TYPICAL5.PRJ)
printf '%-34s %10.4f\n' "tessavor TYPICAL5 in tmux 100x30" "$terminal"
ref_terminal=""
if [ -n "$reference" ]; then
  ref_terminal=$(terminal_median "$reference" TYPICAL5.PRJ)
  printf '%-34s %10s %12s %10.4f\n' "reference TYPICAL5 in tmux 100x30" "" "" "$ref_terminal"
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
per_mb() { awk -v t="$1" -v s="$(stat -c %s "$corpus/$2")" 'BEGIN { printf "%.6f", t / (s / 1e6) }'; }
"$tessavor" "$corpus/TYPICAL.PRJ" >/dev/null
typical_space=$(symbol_space "$corpus/TYPICAL.XRJ")
"$tessavor" "$corpus/REPORT.PRJ" >/dev/null
report_space=$(symbol_space "$corpus/REPORT.XRJ")

# Prints one target line: LABEL, then for this build and (when given) the reference the figure.
target() {  # LABEL FIGURE [REFERENCE_FIGURE] TARGET_TEXT
  if [ -n "$reference" ]; then
    printf '%-46s %8s  (before %s)  %s\n' "$1" "$2" "$3" "$4"
  else
    printf '%-46s %8s  %s\n' "$1" "$2" "$4"
  fi
}
space_ratio() { ratio "$(($1 * 1024))" "$2"; }
m() { echo "${median[$1]}"; }
r() { echo "${ref_median[$1]:-0}"; }
echo
echo "Targets, this build (and the reference before it):"
target "1. typical / grep | sort time" "$(ratio "$(m typical)" "$(m grep)")" \
  "$(ratio "$(r typical)" "$(m grep)")" "(target <= 0.5)"
target "   typical / wc -l time" "$(ratio "$(m typical)" "$(m wc)")" \
  "$(ratio "$(r typical)" "$(m wc)")" "(target <= 30)"
target "   report-heavy / grep | sort time" "$(ratio "$(m report)" "$(m report_grep)")" \
  "$(ratio "$(r report)" "$(m report_grep)")" "(target <= 0.5)"
target "   report-heavy / wc -l time" "$(ratio "$(m report)" "$(m report_wc)")" \
  "$(ratio "$(r report)" "$(m report_wc)")" "(target <= 30)"
target "   typical 2M / 1M time" "$(ratio "$(m typical2)" "$(m typical)")" \
  "$(ratio "$(r typical2)" "$(r typical)")" "(linear growth: about 2)"
target "2. shuffled / ascending time" "$(ratio "$(m shuffle)" "$(m ascend)")" \
  "$(ratio "$(r shuffle)" "$(r ascend)")" "(target <= 1.25)"
target "   ascending / shuffled time" "$(ratio "$(m ascend)" "$(m shuffle)")" \
  "$(ratio "$(r ascend)" "$(r shuffle)")" "(target <= 1.25)"
target "3. dense / typical time per MB" \
  "$(ratio "$(per_mb "$(m dense)" DENSE.PRJ)" "$(per_mb "$(m typical)" TYPICAL.PRJ)")" \
  "$(ratio "$(per_mb "$(r dense)" DENSE.PRJ)" "$(per_mb "$(r typical)" TYPICAL.PRJ)")" \
  "(target <= 1.5)"
target "   long / typical time per MB" \
  "$(ratio "$(per_mb "$(m long)" LONG.PRJ)" "$(per_mb "$(m typical)" TYPICAL.PRJ)")" \
  "$(ratio "$(per_mb "$(r long)" LONG.PRJ)" "$(per_mb "$(r typical)" TYPICAL.PRJ)")" \
  "(target <= 1.5)"
target "4. 5M lines in tmux / redirected time" "$(ratio "$terminal" "$(m typical5)")" \
  "$(ratio "${ref_terminal:-0}" "$(r typical5)")" "(target <= 1.1)"
target "5. typical peak memory / symbol space" "$(space_ratio "${peak[typical]}" "$typical_space")" \
  "$(space_ratio "${ref_peak[typical]:-0}" "$typical_space")" "(target <= 1.5; $typical_space bytes)"
target "   report-heavy peak memory / symbol space" \
  "$(space_ratio "${peak[report]}" "$report_space")" \
  "$(space_ratio "${ref_peak[report]:-0}" "$report_space")" "(target <= 1.5; $report_space bytes)"
target "   /NL on 1 GB of few names, peak MiB" "$((peak[repeat_nl] / 1024))" \
  "$((${ref_peak[repeat_nl]:-0} / 1024))" "(target < 64)"
target "6. DEMO / cat time" "$(ratio "$(m demo)" "$(m cat)")" "$(ratio "$(r demo)" "$(m cat)")" \
  "(target <= 1.5)"

if [ -n "$reference" ]; then
  echo "7. reports and redirected console output against the reference:"
  same=0
  compare_outputs both "$root"/examples/*.PRJ \
    "$corpus"/{TYPICAL,TYPICAL2,REPORT,ASCEND,SHUFFLE,DENSE,LONG,TYPICAL5}.PRJ || same=1
  # With line numbers, the 1 GB file's report would list 180 million of them.
  compare_outputs /NL "$corpus/REPEAT.PRJ" || same=1
  exit "$same"
fi
