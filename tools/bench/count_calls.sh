#!/bin/sh
# The stat and open calls per bucket of the two index builds in a trace of
# `bench_share N --index-only local|share` (strace -f -o TRACE -e
# trace=%file,%desc,%stat), parted at the bench's marker lines.
#   count_calls.sh TRACE BUCKETS
# stat counts every look at a file (stat, lstat, fstat, access); open every
# open, folders' included.
[ $# -eq 2 ] || { echo "usage: $0 TRACE BUCKETS" >&2; exit 2; }
awk -v b="$2" '
function kind(line) {
  if (line ~ /^[0-9]+ +(newfstatat|fstat|fstat64|stat|stat64|lstat|lstat64|statx|access|faccessat|faccessat2)\(/) return "stat";
  if (line ~ /^[0-9]+ +(openat|openat2|open)\(/) return "open";
  return "";
}
/-- building the tree --/ { phase = 1; next }
/-- adding to the tree --/ { phase = 2; next }
/-- added --/ { phase = 3; next }
{ k = kind($0); if (k != "" && (phase == 1 || phase == 2)) n[phase, k]++ }
END {
  printf "%-12s %8s %8s\n", "per bucket", "stat", "open";
  printf "%-12s %8.2f %8.2f\n", "first build", n[1, "stat"] / b, n[1, "open"] / b;
  printf "%-12s %8.2f %8.2f\n", "adding", n[2, "stat"] / b, n[2, "open"] / b;
  printf "%-12s %8.2f\n", "all", (n[1, "stat"] + n[1, "open"] + n[2, "stat"] + n[2, "open"]) / b;
}' "$1"
