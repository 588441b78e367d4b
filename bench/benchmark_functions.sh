# The functions of bench/run_benchmarks.sh, which sources this file after setting what they read:
# the registered commands (`label`, `words`), the programs (`tessavor`, `reference`), the
# directories (`build`, `corpus`, `timings`), `runs` and `without_wide_rows`.
# shellcheck shell=bash

# Fills `argv` with the words of command KEY for SIDE ("this" or "ref").
command_of() {  # SIDE KEY
  local program=$tessavor i
  [ "$1" = ref ] && program=$reference
  IFS=$'\x1f' read -r -a argv <<<"${words[$2]}"
  for i in "${!argv[@]}"; do
    if [ "${argv[i]}" = @ ]; then argv[i]=$program; fi
  done
}

# Runs command KEY of SIDE once under /usr/bin/time, which also warms the page cache; prints its
# peak memory in KiB.
measure_peak() {  # SIDE KEY
  local out argv=()
  command_of "$1" "$2"
  out=$(mktemp)
  if ! /usr/bin/time -f "%M" -o "$out" "${argv[@]}" >/dev/null 2>&1 </dev/null; then
    echo "failed: ${argv[*]}" >&2
    exit 1
  fi
  tail -n 1 "$out"
  rm -f "$out"
}

# Runs the commands SIDE:KEY in turn, ROUNDS rounds, each run timed by the shell's microsecond
# clock (/usr/bin/time counts only hundredths, and the small runs take less). Writes one line a
# round to the file NAME of $timings: the start and stop of each command, in the order given.
alternate() {  # NAME ROUNDS SIDE:KEY...
  local name=$1 rounds=$2 round entry start stop line argv=()
  shift 2
  : >"$timings/$name"
  for ((round = 0; round < rounds; round++)); do
    line=""
    for entry in "$@"; do
      command_of "${entry%%:*}" "${entry#*:}"
      start=$EPOCHREALTIME
      if ! "${argv[@]}" >/dev/null 2>&1 </dev/null; then
        echo "failed: ${argv[*]}" >&2
        exit 1
      fi
      stop=$EPOCHREALTIME
      line+="$start $stop "
    done
    echo "$line" >>"$timings/$name"
  done
}

median_of() {  # the median of the numbers on standard input, one a line
  sort -g | awk '{ t[NR] = $1 } END { printf "%.6f\n", (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

# The median time of the COLUMN-th command of the rounds NAME (counted from 1).
column_median() {  # NAME COLUMN
  awk -v c="$2" '{ print $(2 * c) - $(2 * c - 1) }' "$timings/$1" | median_of |
    awk '{ printf "%.4f", $1 }'
}

# The median over the rounds NAME of the time of command A over that of command B in the same
# round, times SCALE.
pair_median() {  # NAME A B [SCALE]
  awk -v a="$2" -v b="$3" -v scale="${4:-1}" '{
      ta = $(2 * a) - $(2 * a - 1); tb = $(2 * b) - $(2 * b - 1)
      print (tb > 0 ? scale * ta / tb : 0) }' "$timings/$1" | median_of |
    awk '{ printf "%.2f", $1 }'
}

pipeline() {  # the grep | sort cross reference a user might write instead
  LC_ALL=C grep -n -E 'LABEL|JUMP |PROCEDURE|CALL |EXECUTE |TRANSFER |COMMAND|[$%]' "$1" |
    LC_ALL=C sort -t: -k2 >/dev/null
}
export -f pipeline

# The processors this script may run on, as taskset lists them ("0-14" or "0,2,4-7").
allowed_processors() { taskset -pc $$ | sed 's/.*: //'; }
# The first COUNT of them, separated by commas.
first_processors() {
  allowed_processors | tr ',' '\n' |
    awk -F- '{ if (NF == 2) { for (c = $1; c <= $2; c++) print c } else print $1 }' |
    awk -v n="$1" 'NR <= n' | paste -sd, -
}

# Runs FILE on a terminal: a tmux pane of 100 x 30 cells, where each round runs every PROGRAM
# once with the pane as its standard output and once with its output redirected to /dev/null,
# each run timed by the shell inside the pane, after one round that is not counted. The times
# go to the file "terminal" of $timings, as alternate writes them (program 1 on the terminal,
# redirected, program 2 on the terminal, ...). The pane is the program's terminal, so this is
# the cost of drawing the progress line that a user sees.
terminal_rounds() {  # FILE PROGRAM...
  local file=$1 work socket waited
  shift
  work=$(mktemp -d)
  socket=$work/socket
  cat >"$work/inside.sh" <<EOF
cd $(printf '%q' "$corpus")
for ((i = 0; i < $runs + 1; i++)); do
  line=""
  for program in $(printf '%q ' "$@"); do
    start=\$EPOCHREALTIME
    "\$program" "$file"
    stop=\$EPOCHREALTIME
    line+="\$start \$stop "
    start=\$EPOCHREALTIME
    "\$program" "$file" >/dev/null 2>&1 </dev/null
    stop=\$EPOCHREALTIME
    line+="\$start \$stop "
  done
  [ \$i -gt 0 ] && echo "\$line" >>"$work/times"
done
touch "$work/done"
EOF
  env -u TMUX TERM=xterm tmux -f /dev/null -S "$socket" new-session -d -x 100 -y 30 \
    "bash $work/inside.sh"
  # Ten minutes a round at most.
  for ((waited = 0; waited < 6000 * (runs + 1); waited++)); do
    [ -e "$work/done" ] && break
    sleep 0.1
  done
  env -u TMUX tmux -S "$socket" kill-server >/dev/null 2>&1 || true
  if [ ! -e "$work/done" ]; then
    echo "the terminal runs did not finish" >&2
    exit 1
  fi
  cp "$work/times" "$timings/terminal"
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
