#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renames N files of one folder to "new_" + name, side by side: the bare floor loop (one stat of
# source and target and a no-replace rename per file) and the rename executor with its write-ahead
# journal, as the programs run it; with RENAME set, that command too (it gets the names on standard input,
# NUL-separated, in the folder). A fresh tree for every timed run; the order of the tools rotates
# from run to run. Prints every time and then the medians and ratios.
#
#   bench/compare_rename.sh [build-dir]
#   Environment: SIZES ("10000 100000"), RUNS (5), WORK (a folder on the file system to
#   measure; default a new folder under /tmp), RENAME (a command line; none by default).
set -eu

BUILD=${1:-build}
DRIVER=$BUILD/bin/norvanta-bench-rename_driver
SIZES=${SIZES:-"10000 100000"}
RUNS=${RUNS:-5}
RENAME=${RENAME:-}
WORK=${WORK:-$(mktemp -d /tmp/norvanta-rename-bench.XXXXXX)}
RESULTS=$WORK/results.txt

[ -x "$DRIVER" ] || { echo "build the driver first: cmake --build $BUILD --target norvanta-bench-rename_driver" >&2; exit 1; }
tools="floor journal"
[ -n "$RENAME" ] && tools="$tools other"
: > "$RESULTS"

now_ns() { date +%s%N; }

run_tool() { # tool folder
    case $1 in
    floor) "$DRIVER" "$1" "$2" >/dev/null ;;
    journal)
        rm -rf "$WORK/journals"
        mkdir -m 700 "$WORK/journals"
        "$DRIVER" journal "$2" "$WORK/journals" >/dev/null
        ;;
    other) (cd "$2" && find . -maxdepth 1 -type f -printf '%f\0' | sh -c "$RENAME") ;;
    esac
}

# The tools in turn, starting at the k-th.
rotated() { # k
    set -- $1 $tools
    k=$1
    shift
    count=$#
    i=0
    while [ $i -lt $count ]; do
        eval "printf '%s ' \"\${$(((k + i) % count + 1))}\""
        i=$((i + 1))
    done
}

for n in $SIZES; do
    run=0
    while [ $run -lt "$RUNS" ]; do
        for tool in $(rotated $run); do
            dir=$WORK/tree
            rm -rf "$dir"
            mkdir "$dir"
            "$DRIVER" make "$dir" "$n"
            sync
            start=$(now_ns)
            run_tool "$tool" "$dir"
            end=$(now_ns)
            renamed=$(find "$dir" -maxdepth 1 -type f -name 'new_*' | wc -l)
            [ "$renamed" -eq "$n" ] || { echo "$tool renamed $renamed of $n" >&2; exit 1; }
            ms=$(((end - start) / 1000000))
            echo "$n $tool $ms" >>"$RESULTS"
            echo "N=$n run $((run + 1)) $tool: $ms ms"
        done
        run=$((run + 1))
    done
done
rm -rf "$WORK/tree" "$WORK/journals"

median() { # n tool
    awk -v n="$1" -v t="$2" '$1 == n && $2 == t { print $3 }' "$RESULTS" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "medians (ms):"
for n in $SIZES; do
    f=$(median "$n" floor)
    j=$(median "$n" journal)
    awk -v n="$n" -v f="$f" -v j="$j" 'BEGIN {
        printf "N=%-7d floor %8.0f  journalled %8.0f  journalled/floor %.2f\n", n, f, j, j / f }'
    if [ -n "$RENAME" ]; then
        o=$(median "$n" other)
        awk -v o="$o" -v j="$j" 'BEGIN { printf "          other %8.0f  journalled/other %.2f\n", o, j / o }'
    fi
done
echo "raw times: $RESULTS"
