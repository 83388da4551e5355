#!/usr/bin/env bash
# Compares readers on a shared, noisy machine: rounds of fresh processes,
# each round running every command once in turn (A B C A B C ...), then the
# median of each column per command.
#
#   bench/compare.sh ROUNDS 'LABEL=COMMAND' ...
#
# Each COMMAND prints one line as obj_once does: what, ms, MB/s, peak MB,
# records MB, processor ms.
set -euo pipefail
rounds=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((r = 0; r < rounds; r++)); do
  for run in "$@"; do
    label=${run%%=*}
    line=$(bash -c "${run#*=}") || { echo "$label failed" >&2; exit 1; }
    echo "$label $line" >>"$out"
  done
done
printf '%-16s %9s %7s %8s %8s %9s\n' command ms MB/s peak_MB rec_MB cpu_ms
for run in "$@"; do
  label=${run%%=*}
  median() { grep "^$label " "$out" | awk -v c="$1" '{print $c}' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
  printf '%-16s %9s %7s %8s %8s %9s\n' "$label" "$(median 3)" "$(median 4)" "$(median 5)" "$(median 6)" "$(median 7)"
done
