#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Swaps the names of PAIRS pairs of files of one folder (each file takes the name of the other
# file of its pair), side by side: the floor, one renameat2(RENAME_EXCHANGE) per pair, the
# rename executor with its write-ahead journal, as the programs run it, and the same executor with
# exchanges refused (each swap through a temporary name, as on FAT). A fresh tree for every timed
# run; the order rotates from run to run. Every run is checked
# (each file, by inode, under its partner's name). Prints every time, then min and median of
# each and their ratios.
#
#   bench/compare_swap.sh [build-dir]
#   Environment: PAIRS (50000), RUNS (5), WORK (a folder on the file system to measure; default a
#   new folder under /tmp).
set -eu

BUILD=${1:-build}
DRIVER=$BUILD/bin/norvanta-bench-rename_driver
PAIRS=${PAIRS:-50000}
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/norvanta-swap-bench.XXXXXX)}
RESULTS=$WORK/results.txt

[ -x "$DRIVER" ] || { echo "build the driver first: cmake --build $BUILD --target norvanta-bench-rename_driver" >&2; exit 1; }
: >"$RESULTS"
n=$((PAIRS * 2))
dir=$WORK/tree

now_ns() { date +%s%N; }

# "inode name" of every file, by name.
listing() { find "$dir" -mindepth 1 -maxdepth 1 -printf '%i %f\n' | LC_ALL=C sort -k2; }

run=0
while [ $run -lt "$RUNS" ]; do
    case $((run % 3)) in 0) order="floor journal parked" ;; 1) order="journal parked floor" ;; *) order="parked floor journal" ;; esac
    for tool in $order; do
        rm -rf "$dir" "$WORK/journals"
        mkdir "$dir"
        mkdir -m 700 "$WORK/journals"
        "$DRIVER" make "$dir" "$n"
        # What the names hold once swapped: the inode of name 2k + 1 under name 2k and so on.
        listing | awk '{ ino[NR] = $1; name[NR] = $2 }
            END { for (i = 1; i <= NR; i++) print ino[i % 2 ? i + 1 : i - 1], name[i] }' >"$WORK/want"
        sync
        start=$(now_ns)
        case $tool in
        floor) "$DRIVER" swap-floor "$dir" >/dev/null ;;
        journal) "$DRIVER" swap "$dir" "$WORK/journals" >/dev/null ;;
        parked) "$DRIVER" swap-parked "$dir" "$WORK/journals" >/dev/null ;;
        esac
        end=$(now_ns)
        listing | cmp -s - "$WORK/want" || { echo "$tool: the names are not swapped" >&2; exit 1; }
        ms=$(((end - start) / 1000000))
        echo "$tool $ms" >>"$RESULTS"
        echo "pairs=$PAIRS run $((run + 1)) $tool: $ms ms"
    done
    run=$((run + 1))
done
rm -rf "$dir" "$WORK/journals" "$WORK/want"

stat_of() { # tool -> "min median"
    awk -v t="$1" '$1 == t { print $2 }' "$RESULTS" | sort -n |
        awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m }'
}

f=$(stat_of floor)
j=$(stat_of journal)
p=$(stat_of parked)
echo
echo "$f $j $p" | awk -v pairs="$PAIRS" '{
    printf "pairs=%d (ms)                 min   median\n", pairs
    printf "floor (exchange)           %6.0f  %7.0f\n", $1, $2
    printf "journalled                 %6.0f  %7.0f\n", $3, $4
    printf "journalled, parked         %6.0f  %7.0f\n", $5, $6
    printf "journalled/floor           %6.2f  %7.2f\n", $3 / $1, $4 / $2
    printf "journalled, parked/floor   %6.2f  %7.2f\n", $5 / $1, $6 / $2 }'
echo "raw times: $RESULTS"
