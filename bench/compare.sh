#!/usr/bin/env bash
# Compares readers on a shared, noisy machine: rounds of fresh processes,
# each round running every command once in turn (A B C, B C A, C A B ...),
# then the median of each column per command.
#
#   bench/compare.sh ROUNDS 'LABEL=COMMAND' ...
#
# Each COMMAND prints one line as obj_once does: what, ms, MB/s, peak MB,
# records MB, processor ms. When one LABEL is "peer", the last column is the
# median over rounds of the peer's time over the command's in the same
# round: the machine's slow and quick spells then cancel out.
set -euo pipefail
rounds=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
runs=("$@")
n=${#runs[@]}
for ((r = 0; r < rounds; r++)); do
  # each round starts one command later: what a command leaves behind (freed
  # memory, a cooler cache) then falls on every command alike
  for ((i = 0; i < n; i++)); do
    run=${runs[$(((r + i) % n))]}
    label=${run%%=*}
    line=$(bash -c "${run#*=}") || { echo "$label failed" >&2; exit 1; }
    echo "$r $label $line" >>"$out"
  done
done
median() { sort -g | awk '{a[NR]=$1} END {if (NR) print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
printf '%-16s %9s %7s %8s %8s %9s %7s\n' command ms MB/s peak_MB rec_MB cpu_ms peer/x
for run in "$@"; do
  label=${run%%=*}
  column() { awk -v l="$label" -v c="$1" '$2 == l {print $c}' "$out" | median; }
  ratio=$(awk -v l="$label" '$2 == "peer" {p[$1] = $4} $2 == l {x[$1] = $4}
          END {for (r in x) if (r in p) print p[r] / x[r]}' "$out" | median | awk 'NF {printf "%.2f", $1}')
  printf '%-16s %9s %7s %8s %8s %9s %7s\n' "$label" "$(column 4)" "$(column 5)" "$(column 6)" "$(column 7)" \
    "$(column 8)" "${ratio:--}"
done
