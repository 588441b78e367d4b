#!/usr/bin/env bash
# Whole-process benchmarks: times tessavor, with and without /NL, against `wc -l`, `cat` and the
# grep | sort pipeline a user might write instead, on generated corpora; prints peak memory,
# medians and the ratios we track; and checks that every report and every redirected console
# byte is the same as a reference build's.
#
#   bench/run_benchmarks.sh [RUNS]      (default 5 rounds of alternating runs)
#
# Every ratio comes from runs of its two commands in turn, A B A B ..., RUNS rounds: the
# median of the pair ratios, beside the median time of each command. On a shared machine a
# change of load then moves both runs of a pair alike, where one command's runs after the
# other's would take it into the ratio. The 3-line DEMO.PRJ takes about 2 ms a run, so its
# ratio to `cat` takes DEMO_RUNS rounds (default 20 x RUNS). The terminal figure runs
# TYPICAL5.PRJ in a tmux pane of 100 x 30 cells, each round once on the pane and once with its
# output redirected to /dev/null, timed by the pane's shell. The program also runs limited to
# the first two processors this script may use and to the first one (taskset -c), in turn with
# the reference limited alike: on two processors it should never be slower than the reference.
# Before the timed rounds, each command runs once under /usr/bin/time for its peak memory.
#
# REFERENCE=/path/to/tessavor names the reference build, for example a Release build of main in
# a worktree of its own; it then runs in the same rounds, and its ratios make the "before"
# column. Without it the comparison and the "before" column are left out.
# When the reference predates the wide-number rows (a line of six or more digits set off from
# the number before it by a blank), set REFERENCE_WITHOUT_WIDE_ROWS=1: reports of files of
# 100,000 lines or more are then compared with single blanks between two digits of the
# line-number rows taken out of both; every other byte, and every file below 100,000 lines,
# is compared as it stands.
#
# With the outside floor program beside the source folder (../shared/perf-floor, or FLOOR_DIR),
# the script also times the program against it on its own corpora and prints the floor targets
# (bench/floor_comparison.sh); FLOOR_ONLY=1 prints those alone, FLOOR_LARGE=1 adds the files of
# 8, 50 and 64 million lines.
#
# Corpora are generated once into build/bench/corpus (about 2.5 GB, of which the 1 GB file of
# few names serves the memory check with /NL) and kept for later runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
demo_runs=${DEMO_RUNS:-$((runs * 20))}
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
make_corpus LISTING.PRJ listing 1000000
make_corpus ASCEND.PRJ ascending 1000000
make_corpus SHUFFLE.PRJ shuffled 1000000
make_corpus DENSE.PRJ dense 1000000
make_corpus LONG.PRJ long 1000000
make_corpus REPEAT.PRJ repeat 60000000
make_corpus COLLIDE.PRJ colliding 50000
make_corpus RANDOM.PRJ random 50000
make_corpus SUPPRESS.PRJ suppressions 62000
make_corpus REMARKS.PRJ remarks 62000
make_corpus TOPBITS.PRJ long-crafted 65536
make_corpus LONGRAND.PRJ long-random 65536
# The demo is run from a copy, so that its report does not land among the examples.
cp "$root/examples/DEMO.PRJ" "$corpus/DEMO.PRJ"

# Each command is registered under a key: its label and its words, "@" standing for the
# program, which is this build or, for the "before" column, the reference.
declare -A label words peak ref_peak
register() {  # KEY LABEL WORD...
  local key=$1
  label[$key]=$2
  shift 2
  local IFS=$'\x1f'
  words[$key]="$*"
}

runs_the_program() { [[ $'\x1f'"${words[$1]}"$'\x1f' == *$'\x1f@\x1f'* ]]; }

# Running the registered commands in turn, their medians, the terminal rounds, the symbol space
# and the comparison with the reference.
source "$root/bench/benchmark_functions.sh"

timings=$(mktemp -d)
trap 'rm -rf "$timings"' EXIT
one_processor=$(first_processors 1)
two_processors=""
if [ "$(nproc)" -ge 2 ]; then two_processors=$(first_processors 2); fi

register typical "tessavor TYPICAL (1M lines)" @ "$corpus/TYPICAL.PRJ"
register typical_nl "tessavor /NL TYPICAL" @ /NL "$corpus/TYPICAL.PRJ"
register typical2 "tessavor TYPICAL2 (2M lines)" @ "$corpus/TYPICAL2.PRJ"
register wc "wc -l TYPICAL" wc -l "$corpus/TYPICAL.PRJ"
register grep "grep | sort TYPICAL" bash -c 'pipeline "$0"' "$corpus/TYPICAL.PRJ"
register report "tessavor REPORT (1M lines)" @ "$corpus/REPORT.PRJ"
register report_nl "tessavor /NL REPORT" @ /NL "$corpus/REPORT.PRJ"
register report_wc "wc -l REPORT" wc -l "$corpus/REPORT.PRJ"
register report_grep "grep | sort REPORT" bash -c 'pipeline "$0"' "$corpus/REPORT.PRJ"
register listing "tessavor LISTING (1M lines)" @ "$corpus/LISTING.PRJ"
register ascend "tessavor ASCEND" @ "$corpus/ASCEND.PRJ"
register shuffle "tessavor SHUFFLE" @ "$corpus/SHUFFLE.PRJ"
register dense "tessavor DENSE" @ "$corpus/DENSE.PRJ"
register dense_nl "tessavor /NL DENSE" @ /NL "$corpus/DENSE.PRJ"
register long "tessavor LONG" @ "$corpus/LONG.PRJ"
register typical5 "tessavor TYPICAL5 >/dev/null" @ "$corpus/TYPICAL5.PRJ"
register repeat_nl "tessavor /NL REPEAT (1 GB)" @ /NL "$corpus/REPEAT.PRJ"
register collide "tessavor COLLIDE" @ "$corpus/COLLIDE.PRJ"
register random "tessavor RANDOM" @ "$corpus/RANDOM.PRJ"
register check_suppress "tessavor --check SUPPRESS (2.1 MB)" @ --check "$corpus/SUPPRESS.PRJ"
register check_remarks "tessavor --check REMARKS (2.1 MB)" @ --check "$corpus/REMARKS.PRJ"
register topbits "tessavor TOPBITS" @ "$corpus/TOPBITS.PRJ"
register longrand "tessavor LONGRAND" @ "$corpus/LONGRAND.PRJ"
register demo "tessavor DEMO.PRJ (examples)" @ "$corpus/DEMO.PRJ"
register cat "cat DEMO.PRJ (examples)" cat "$corpus/DEMO.PRJ"
processor_keys=()
if [ -n "$two_processors" ]; then
  register typical_two "tessavor TYPICAL on 2 processors" taskset -c "$two_processors" @ \
    "$corpus/TYPICAL.PRJ"
  register report_two "tessavor REPORT on 2 processors" taskset -c "$two_processors" @ \
    "$corpus/REPORT.PRJ"
  processor_keys+=(typical_two report_two)
fi
register typical_one "tessavor TYPICAL on 1 processor" taskset -c "$one_processor" @ \
  "$corpus/TYPICAL.PRJ"
register report_one "tessavor REPORT on 1 processor" taskset -c "$one_processor" @ \
  "$corpus/REPORT.PRJ"
processor_keys+=(typical_one report_one)
keys=(typical typical_nl typical2 wc grep report report_nl report_wc report_grep listing ascend
  shuffle dense dense_nl long typical5 repeat_nl collide random check_suppress check_remarks topbits
  longrand demo cat "${processor_keys[@]}")

row_format='%-42s %9s %9s %7s   %9s %9s %7s   %s\n'
# The rounds of a ratio A / B: this build's A and B, then, with a reference, the reference's A
# and, when B is a run of the program too, its B. Records in `layout` the columns of the
# reference's A and B.
declare -A layout
alternate_pair() {  # NAME ROUNDS KEY_A KEY_B
  local name=$1 rounds=$2 a=$3 b=$4 entries=("this:$3" "this:$4") ref_b=2
  if [ -n "$reference" ]; then
    entries+=("ref:$a")
    if runs_the_program "$b"; then
      entries+=("ref:$b")
      ref_b=4
    fi
  fi
  alternate "$name" "$rounds" "${entries[@]}"
  layout[$name]="3 $ref_b"
}

# One line of a ratio from the rounds NAME: A over B (or, with INVERTED set, B over A), times
# SCALE, for this build and the reference.
ratio_line() {  # NAME LABEL SCALE INVERTED TARGET_TEXT
  local name=$1 a=1 b=2 ra rb ref_a="" ref_b="" ref_ratio=""
  read -r ra rb <<<"${layout[$name]:-}"
  if [ "$4" = 1 ]; then
    a=2 b=1
    read -r rb ra <<<"${layout[$name]:-}"
  fi
  if [ -n "$reference" ]; then
    ref_a=$(column_median "$name" "$ra")
    ref_b=$(column_median "$name" "$rb")
    ref_ratio=$(pair_median "$name" "$ra" "$rb" "$3")
  fi
  printf "$row_format" "$2" "$(column_median "$name" $a)" "$(column_median "$name" $b)" \
    "$(pair_median "$name" $a $b "$3")" "$ref_a" "$ref_b" "$ref_ratio" "$5"
}
size_ratio() { awk -v a="$(stat -c %s "$corpus/$1")" -v b="$(stat -c %s "$corpus/$2")" 'BEGIN { printf "%.6f", a / b }'; }
space_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a * 1024 / b : 0) }'; }

source "$root/bench/floor_comparison.sh"

echo "Cores: $(nproc) (nproc); processors this run may use: $(allowed_processors);" \
  "restricted runs on $one_processor and on ${two_processors:-(fewer than 2)}"
[ -n "$reference" ] && echo "Reference: $reference"
if [ "${FLOOR_ONLY:-0}" = 1 ]; then
  compare_with_floor
  [ -z "$reference" ] && exit 0
  printf '\nReports and redirected console output against the reference:\n'
  compare_outputs both $(floor_corpus_files)
  exit
fi
echo
echo "Peak memory, one run of each command under /usr/bin/time -f %M (the run also warms the page"
echo "cache):"
printf '%-36s %12s %12s\n' "command" "peak KiB" "ref KiB"
for key in "${keys[@]}"; do
  peak[$key]=$(measure_peak this "$key")  # an assignment, so that a failed run stops the script
  if [ -n "$reference" ] && runs_the_program "$key"; then
    ref_peak[$key]=$(measure_peak ref "$key")
  fi
  printf '%-36s %12s %12s\n' "${label[$key]}" "${peak[$key]}" "${ref_peak[$key]:-}"
done

printf '\nWhole-process wall times from alternating runs (A B A B ..., %s rounds, DEMO %s):\n' \
  "$runs" "$demo_runs"
printf '%s\n' "medians of each command's times and of the pair ratios A / B, this build and the reference"
printf "$row_format" "" "A s" "B s" "A / B" "ref A s" "ref B s" "A / B" ""
alternate_pair typical_grep "$runs" typical grep
ratio_line typical_grep "1. typical / grep | sort" 1 0 "(target <= 0.5)"
alternate_pair typical_wc "$runs" typical wc
ratio_line typical_wc "   typical / wc -l" 1 0 "(target <= 30)"
alternate_pair report_grep "$runs" report report_grep
ratio_line report_grep "   report-heavy / grep | sort" 1 0 "(target <= 0.5)"
alternate_pair report_wc "$runs" report report_wc
ratio_line report_wc "   report-heavy / wc -l" 1 0 "(target <= 30)"
alternate_pair growth "$runs" typical2 typical
ratio_line growth "   typical 2M / 1M" 1 0 "(linear growth: about 2)"
alternate_pair order "$runs" shuffle ascend
ratio_line order "2. shuffled / ascending" 1 0 "(target <= 1.25)"
ratio_line order "   ascending / shuffled" 1 1 "(target <= 1.25)"
alternate_pair dense "$runs" dense typical
ratio_line dense "3. dense / typical per MB" "$(size_ratio TYPICAL.PRJ DENSE.PRJ)" 0 "(target <= 1.5)"
alternate_pair long "$runs" long typical
ratio_line long "   long / typical per MB" "$(size_ratio TYPICAL.PRJ LONG.PRJ)" 0 "(target <= 1.5)"
alternate_pair names "$runs" collide random
ratio_line names "   colliding / random names" 1 0 "(target <= 2)"
alternate_pair suppressions "$runs" check_suppress check_remarks
ratio_line suppressions "   --check file-wide suppressions / remarks" 1 0 "(target <= 2)"
alternate_pair long_names "$runs" topbits longrand
ratio_line long_names "   top-bit / random long names" 1 0 "(target <= 1.3)"
if [ -n "$reference" ]; then
  terminal_rounds TYPICAL5.PRJ "$tessavor" "$reference"
  layout[terminal]="3 4"
else
  terminal_rounds TYPICAL5.PRJ "$tessavor"
fi
ratio_line terminal "4. 5M lines in tmux 100x30 / redirected" 1 0 "(target <= 1.1)"
alternate_pair demo "$demo_runs" demo cat
ratio_line demo "6. DEMO / cat" 1 0 "(target <= 1.5)"

# The program's runs with no other command to set them against: this build against the
# reference, in turn.
if [ -n "$reference" ]; then
  printf '\nThis build against the reference, in turn (%s rounds):\n' "$runs"
else
  printf '\nThis build alone (%s rounds):\n' "$runs"
fi
printf '%-42s %9s %9s %7s   %s\n' "" "s" "ref s" "/ ref" ""
for key in typical_nl report_nl listing dense_nl repeat_nl "${processor_keys[@]}"; do
  entries=("this:$key")
  [ -n "$reference" ] && entries+=("ref:$key")
  alternate "$key" "$runs" "${entries[@]}"
  ref_time="" ref_ratio="" note=""
  if [ -n "$reference" ]; then
    ref_time=$(column_median "$key" 2)
    ref_ratio=$(pair_median "$key" 1 2)
  fi
  case $key in
    *_two) note="(never above 1 on 2 processors)" ;;
  esac
  printf '%-42s %9s %9s %7s   %s\n' "${label[$key]}" "$(column_median "$key" 1)" "$ref_time" \
    "$ref_ratio" "$note"
done

# The peak memory targets, from the runs under /usr/bin/time above.
"$tessavor" "$corpus/TYPICAL.PRJ" >/dev/null
typical_space=$(symbol_space "$corpus/TYPICAL.XRJ")
"$tessavor" "$corpus/REPORT.PRJ" >/dev/null
report_space=$(symbol_space "$corpus/REPORT.XRJ")
printf '\nPeak memory:\n'
printf '%-42s %9s %9s   %s\n' "" "this" "ref" ""
printf '%-42s %9s %9s   %s\n' "5. typical peak memory / symbol space" \
  "$(space_ratio "${peak[typical]}" "$typical_space")" \
  "${ref_peak[typical]:+$(space_ratio "${ref_peak[typical]}" "$typical_space")}" \
  "(target <= 2; $typical_space bytes)"
printf '%-42s %9s %9s   %s\n' "   report-heavy peak memory / symbol space" \
  "$(space_ratio "${peak[report]}" "$report_space")" \
  "${ref_peak[report]:+$(space_ratio "${ref_peak[report]}" "$report_space")}" \
  "(target <= 2; $report_space bytes)"
printf '%-42s %9s %9s   %s\n' "   /NL on 1 GB of few names, peak MiB" "$((peak[repeat_nl] / 1024))" \
  "${ref_peak[repeat_nl]:+$((ref_peak[repeat_nl] / 1024))}" "(target < 64)"

compare_with_floor

if [ -n "$reference" ]; then
  echo
  echo "7. reports and redirected console output against the reference:"
  same=0
  compare_outputs both "$root"/examples/*.PRJ \
    "$corpus"/{TYPICAL,TYPICAL2,REPORT,LISTING,ASCEND,SHUFFLE,DENSE,LONG,TYPICAL5,COLLIDE,RANDOM,TOPBITS,LONGRAND}.PRJ \
    $(floor_corpus_files) || same=1
  # With line numbers, the 1 GB file's report would list 180 million of them.
  compare_outputs /NL "$corpus/REPEAT.PRJ" || same=1
  exit "$same"
fi
