#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times a folder scan into the file list (BM_ScanFolder) against `find DIR -type f` on the same
# tree of 100,000 files. Usage: bench/compare_scan.sh [path/to/norvanta-bench] [runs]
set -eu

BENCH=${1:-build/bin/norvanta-bench}
RUNS=${2:-5}
[ -x "$BENCH" ] || { echo "no benchmark program at $BENCH" >&2; exit 1; }

TREE=$(mktemp -d "${TMPDIR:-/tmp}/norvanta-scan-XXXXXX")
trap 'rm -rf "$TREE"' EXIT INT TERM

# 10 x 10 folders of 1000 files each, as the benchmark builds it.
echo "building 100,000 files in $TREE ..."
for a in 0 1 2 3 4 5 6 7 8 9; do
    for b in 0 1 2 3 4 5 6 7 8 9; do
        dir="$TREE/d$a/e$b"
        mkdir -p "$dir"
        base=$(( (a * 10 + b) * 1000 ))
        (cd "$dir" && seq -f "IMG_%.0f.jpg" "$base" $((base + 999)) | xargs touch)
    done
done

# Warm the cache once, then keep the best of several runs (wall and CPU seconds).
find "$TREE" -type f > /dev/null
best_wall=""
best_cpu=""
i=0
while [ $i -lt "$RUNS" ]; do
    line=$( { /usr/bin/env time -f "%e %U %S" find "$TREE" -type f > /dev/null; } 2>&1 | tail -n 1)
    wall=$(echo "$line" | awk '{print $1}')
    cpu=$(echo "$line" | awk '{print $2 + $3}')
    best_wall=$(awk -v a="$wall" -v b="${best_wall:-1e9}" 'BEGIN{print (a < b) ? a : b}')
    best_cpu=$(awk -v a="$cpu" -v b="${best_cpu:-1e9}" 'BEGIN{print (a < b) ? a : b}')
    i=$((i + 1))
done

out=$(NORVANTA_BENCH_SCAN_DIR="$TREE" "$BENCH" --benchmark_filter='^BM_ScanFolder' \
      --benchmark_repetitions="$RUNS" --benchmark_format=csv 2>/dev/null)
# CSV: name,iterations,real_time,cpu_time,time_unit,...; keep the fastest repetition (in ms).
scan_wall=$(echo "$out" | awk -F, '$1 ~ /^"BM_ScanFolder/ && $1 !~ /_(mean|median|stddev|cv)"$/ && $5 ~ /ms/ { if (m == "" || $3 < m) m = $3 } END {print m}')
scan_cpu=$(echo "$out" | awk -F, '$1 ~ /^"BM_ScanFolder/ && $1 !~ /_(mean|median|stddev|cv)"$/ && $5 ~ /ms/ { if (m == "" || $4 < m) m = $4 } END {print m}')

awk -v fw="$best_wall" -v fc="$best_cpu" -v sw="$scan_wall" -v sc="$scan_cpu" 'BEGIN {
    printf "find -type f      : %8.1f ms wall, %8.1f ms CPU\n", fw * 1000, fc * 1000
    printf "BM_ScanFolder     : %8.1f ms wall, %8.1f ms CPU\n", sw, sc
    if (fw > 0) printf "ratio (scan/find) : %8.2f wall, %8.2f CPU\n", sw / (fw * 1000), (fc > 0 ? sc / (fc * 1000) : 0)
}'
