#!/usr/bin/env bash
# The Windows program under Wine inside tmux at 100 by 30: on the console backend the progress
# numbers of a 2,000-line file stand behind their labels at columns 18, 42 and 71, and the
# completion messages follow. Exits 77 (skipped) when tmux or Wine is missing.
#   windows_console_test.sh <wine runner> <tessavor.exe>
set -euo pipefail
runner=$1
program=$2
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
[ -x "$runner" ] || { echo "no Wine runner"; exit 77; }

work=$(mktemp -d -t tessavor-console-XXXXXX)
socket=$work/tmux.socket
tmux_() { env -u TMUX TERM=xterm tmux -f /dev/null -S "$socket" "$@"; }
trap 'tmux_ kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# 2,000 distinct labels: 2,000 lines and 2,000 symbols.
for i in $(seq -w 1 2000); do echo "LABEL L$i"; done >"$work/BIG.PRJ"

tmux_ new-session -d -s console -x 100 -y 30 \
  "cd '$work' && '$runner' '$program' BIG.PRJ; echo \"[exit \$?]\"; exec sleep 600"
screen=""
for _ in $(seq 1 300); do
  screen=$(tmux_ capture-pane -p -t console 2>/dev/null || true)
  grep -q '^\[exit ' <<<"$screen" && break
  sleep 0.1
done
echo "$screen"

fail() { echo "FAILED: $*"; exit 1; }
row=$(grep -m1 '^Working: Line #\.\.\.' <<<"$screen") || fail "no progress row"
[ "${row:18:5}" = "2000 " ] || fail "lines read at column 18: '${row:18:5}'"
[ "${row:42:5}" = "2000 " ] || fail "symbols found at column 42: '${row:42:5}'"
[[ "${row:71}" =~ ^[0-9]+\ *$ ]] || fail "symbol space at column 71: '${row:71}'"
[ "${row:0:18}|${row:26:16}|${row:51:20}" = "Working: Line #...|Symbols Found...|Symbol Space Used..." ] ||
  fail "labels: '$row'"
after=$(grep -A6 '^Working: Line #\.\.\.' <<<"$screen" | tail -n 6 | sed 's/ *$//')
expected=$(printf '%s\n' "" "Writing Cross Reference Output Data..." "Done" "" \
  "Output Filename is:  BIG.XRJ" "[exit 0]")
[ "$after" = "$expected" ] || fail "completion messages: $after"
[ -s "$work/BIG.XRJ" ] || fail "no report"
echo "progress numbers at columns 18, 42 and 71"
