# The program against an outside floor: a plain program that does the same honest work as a run
# (reads the file once, finds the statements and their names, hashes every name, keeps kinds,
# counts and lines, sorts, formats a report of the same size and renames it over the earlier
# one), kept beside the source folder in ../shared/perf-floor (or FLOOR_DIR) with the
# report-heavy corpus maker it was measured on and the symbol-space count. Sourced by
# run_benchmarks.sh, whose helpers it uses; without the floor's folder it says so and compares
# nothing.
#
# Every row names its corpus and the processors both programs were given; the floor runs on as
# many threads as it has processors, at most 8, as it was measured. FLOOR_LARGE=1 adds the
# typical files of 8, 50 and 64 million lines (about 4.5 GB of input, as much again of reports).

floor_dir=${FLOOR_DIR:-$root/../shared/perf-floor}
floor=$build/floor

# Where the analysis starts threads, as src/driver/run.cc decides it: two threads at twice its
# bytes per thread, whatever the processors (PROCESSORS, at least 2).
parallel_threshold_bytes() {  # PROCESSORS
  echo $((2 * (64 << 10)))
}

# The longest start of FILE that ends at a line feed and is shorter than BYTES, and the shortest
# one of at least BYTES, into UNDER and OVER.
cut_at_threshold() {  # FILE BYTES UNDER OVER
  head -c "$(($2 - 1))" "$1" | sed '$d' >"$3"
  # sed reads to the end, so that nothing before it in the pipe is cut off.
  { head -c "$2" "$1"; tail -c "+$(($2 + 1))" "$1" | sed -n 1p; } >"$4"
}

# Registers KEY as the floor on FILE.PRJ (whose report this build has written) limited to
# PROCESSORS ("" for all), on as many threads as it is given processors, at most 8.
register_floor() {  # KEY LABEL FILE PROCESSORS
  local file=$corpus/$3 report=$corpus/${3%.PRJ}.XRJ count threads
  count=$(nproc)
  [ -n "$4" ] && count=$(tr ',' '\n' <<<"$4" | wc -l)
  threads=$((count < 8 ? count : 8))
  if [ -n "$4" ]; then
    register "$1" "$2" taskset -c "$4" "$floor" "$file" "${file%.PRJ}.FLOOR" \
      "$(stat -c %s "$report")" "$threads"
  else
    register "$1" "$2" "$floor" "$file" "${file%.PRJ}.FLOOR" "$(stat -c %s "$report")" "$threads"
  fi
}

# Registers this build on FILE limited to PROCESSORS ("" for all).
register_program() {  # KEY LABEL FILE PROCESSORS
  if [ -n "$4" ]; then
    register "$1" "$2" taskset -c "$4" @ "$corpus/$3"
  else
    register "$1" "$2" @ "$corpus/$3"
  fi
}

floor_memory_line() {  # FILE LABEL
  local key=${1%.PRJ} space all one ref_all="" ref_one=""
  register "mem_all_$key" "" @ "$corpus/$1"
  register "mem_one_$key" "" taskset -c "$one_processor" @ "$corpus/$1"
  all=$(measure_peak this "mem_all_$key")
  one=$(measure_peak this "mem_one_$key")
  space=$(symbol_space "$corpus/$key.XRJ")
  if [ -n "$reference" ]; then
    ref_all=$(space_ratio "$(measure_peak ref "mem_all_$key")" "$space")
    ref_one=$(space_ratio "$(measure_peak ref "mem_one_$key")" "$space")
  fi
  printf '%-36s %7s %7s %7s %7s %9s KiB %9s KiB   %s\n' "$2" "$(space_ratio "$all" "$space")" \
    "$(space_ratio "$one" "$space")" "$ref_all" "$ref_one" "$all" "$one" "(<= 2; $space bytes)"
}

# The floor's corpora that exist, for the comparison with the reference's reports.
floor_corpus_files() {
  local file
  for file in SCRIPTS REP1 DISTINCT DISTINCT5 TYPICAL8 TYPICAL50 TYPICAL64; do
    [ -s "$corpus/$file.PRJ" ] && echo "$corpus/$file.PRJ"
  done
  for file in "$corpus"/UNDER*.PRJ "$corpus"/OVER*.PRJ; do
    [ -s "$file" ] && echo "$file"
  done
  return 0
}

compare_with_floor() {
  if [ ! -f "$floor_dir/floor.cc" ]; then
    printf '\nNo floor program in %s: the comparison with it is skipped.\n' "$floor_dir"
    return
  fi
  g++ -O2 -std=c++17 -pthread -o "$floor" "$floor_dir/floor.cc"
  make_corpus SCRIPTS.PRJ scripts 1000000
  make_corpus DISTINCT.PRJ distinct 1000000
  make_corpus DISTINCT5.PRJ distinct 5000000
  [ -s "$corpus/REP1.PRJ" ] || python3 "$floor_dir/mygen.py" report 1000000 7 >"$corpus/REP1.PRJ"
  local files=(TYPICAL.PRJ SCRIPTS.PRJ REP1.PRJ REPORT.PRJ) file key all=$(nproc) sets
  if [ "${FLOOR_LARGE:-0}" = 1 ]; then
    make_corpus TYPICAL8.PRJ typical 8000000
    make_corpus TYPICAL50.PRJ typical 50000000
    make_corpus TYPICAL64.PRJ typical 64000000
    files+=(TYPICAL50.PRJ TYPICAL8.PRJ TYPICAL64.PRJ)
  fi
  # Each file's report, whose size the floor writes, is this build's.
  for file in "${files[@]}" DISTINCT.PRJ DISTINCT5.PRJ; do "$tessavor" "$corpus/$file" >/dev/null; done
  sets=("")
  [ -n "$two_processors" ] && sets+=("$two_processors")
  printf '\nAgainst the floor (%s), whole-process wall times of runs in turn, %s rounds:\n' \
    "$floor_dir" "$runs"
  printf "$row_format" "corpus, processors" "A s" "floor s" "A / fl" "ref A s" "floor s" \
    "ref / fl" ""
  local processors row_label target
  for file in TYPICAL.PRJ SCRIPTS.PRJ REP1.PRJ REPORT.PRJ; do
    for processors in "${sets[@]}"; do
      key=${file%.PRJ}_${processors:-all}
      row_label="${file%.PRJ} on ${processors:-all $all}"
      register_program "this_$key" "$row_label" "$file" "$processors"
      register_floor "floor_$key" "$row_label" "$file" "$processors"
      alternate_pair "floor_$key" "$runs" "this_$key" "floor_$key"
      target="(<= 0.8)"
      [ -n "$processors" ] && target="(on 2 processors, no target)"
      ratio_line "floor_$key" "$row_label" 1 0 "$target"
    done
  done
  if [ "${FLOOR_LARGE:-0}" = 1 ]; then
    register_program this_typical50 "" TYPICAL50.PRJ ""
    register_floor floor_typical50 "" TYPICAL50.PRJ ""
    alternate_pair floor_typical50 "$runs" this_typical50 floor_typical50
    ratio_line floor_typical50 "TYPICAL50 (50M lines) on all $all" 1 0 "(<= 0.8)"
    register_program this_typical64 "" TYPICAL64.PRJ ""
    register_program this_typical8 "" TYPICAL8.PRJ ""
    alternate_pair per_line "$runs" this_typical64 this_typical8
    ratio_line per_line "time per line, 64M / 8M lines, all $all" 0.125 0 "(<= 1.15)"
  else
    echo "(the 50M-line file and the time per line from 8M to 64M lines: FLOOR_LARGE=1)"
  fi

  printf '\nPeak memory / symbol space, one run each under /usr/bin/time (all %s processors, one):\n' \
    "$all"
  printf '%-36s %7s %7s %7s %7s %13s %13s\n' "corpus" "all" "one" "ref all" "ref one" "all" "one"
  floor_memory_line TYPICAL.PRJ "TYPICAL (typical, 1M lines)"
  floor_memory_line SCRIPTS.PRJ "SCRIPTS (typical, 1M lines)"
  floor_memory_line REP1.PRJ "REP1 (report-heavy, 1M lines)"
  floor_memory_line DISTINCT.PRJ "DISTINCT (1M names used twice)"
  floor_memory_line DISTINCT5.PRJ "DISTINCT5 (5M names used twice)"

  printf '\nWhere the analysis starts threads: time per MB just over / just under (%s rounds):\n' \
    "$demo_runs"
  printf "$row_format" "" "over s" "under s" "per MB" "ref over" "ref under" "per MB" ""
  for processors in "${sets[@]}"; do
    local count=$all threshold
    [ -n "$processors" ] && count=2
    threshold=$(parallel_threshold_bytes "$count")
    key=cliff_${processors:-all}
    cut_at_threshold "$corpus/TYPICAL.PRJ" "$threshold" "$corpus/UNDER$count.PRJ" \
      "$corpus/OVER$count.PRJ"
    register_program "over_$key" "" "OVER$count.PRJ" "$processors"
    register_program "under_$key" "" "UNDER$count.PRJ" "$processors"
    alternate_pair "$key" "$demo_runs" "over_$key" "under_$key"
    ratio_line "$key" "$threshold bytes, ${processors:-all $all}" \
      "$(size_ratio "UNDER$count.PRJ" "OVER$count.PRJ")" 0 "(0.91 to 1.1)"
  done

  printf '\nOn one processor (%s) against the reference, in turn (%s rounds):\n' \
    "$one_processor" "$runs"
  printf '%-42s %9s %9s %7s   %s\n' "" "s" "ref s" "/ ref" ""
  for file in TYPICAL.PRJ SCRIPTS.PRJ REP1.PRJ REPORT.PRJ DISTINCT.PRJ DENSE.PRJ LONG.PRJ \
    LISTING.PRJ SHUFFLE.PRJ; do
    key=one_${file%.PRJ}
    register_program "$key" "${file%.PRJ} on 1 processor" "$file" "$one_processor"
    local entries=("this:$key") ref_time="" ref_ratio=""
    [ -n "$reference" ] && entries+=("ref:$key")
    alternate "$key" "$runs" "${entries[@]}"
    if [ -n "$reference" ]; then
      ref_time=$(column_median "$key" 2)
      ref_ratio=$(pair_median "$key" 1 2)
    fi
    printf '%-42s %9s %9s %7s   %s\n' "${label[$key]}" "$(column_median "$key" 1)" "$ref_time" \
      "$ref_ratio" "(<= 1)"
  done
}
