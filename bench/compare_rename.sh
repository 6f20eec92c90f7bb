#!/bin/sh
# Renames N files of one folder to "new_" + name, side by side: the bare floor loop (one stat of
# source and target and a no-replace rename per file), the rename executor without and with its
# write-ahead journal, and Debian's file-rename. A fresh tree for every timed run; the order of the
# four rotates from run to run. Prints every time and then the medians and ratios.
#
#   bench/compare_rename.sh [build-dir]
#   Environment: SIZES ("10000 100000"), RUNS (5), WORK (a folder on the file system to
#   measure; default a new folder under /tmp), RENAME (file-rename).
set -eu

BUILD=${1:-build}
DRIVER=$BUILD/bin/norvanta-bench-rename_driver
SIZES=${SIZES:-"10000 100000"}
RUNS=${RUNS:-5}
RENAME=${RENAME:-file-rename}
WORK=${WORK:-$(mktemp -d /tmp/norvanta-rename-bench.XXXXXX)}
RESULTS=$WORK/results.txt

[ -x "$DRIVER" ] || { echo "build the driver first: cmake --build $BUILD --target norvanta-bench-rename_driver" >&2; exit 1; }
command -v "$RENAME" >/dev/null || { echo "$RENAME not found" >&2; exit 1; }
: > "$RESULTS"

now_ns() { date +%s%N; }

run_tool() { # tool folder
    case $1 in
    floor | executor) "$DRIVER" "$1" "$2" >/dev/null ;;
    journal)
        rm -rf "$WORK/journals"
        mkdir -m 700 "$WORK/journals"
        "$DRIVER" journal "$2" "$WORK/journals" >/dev/null
        ;;
    rename) (cd "$2" && find . -maxdepth 1 -type f -printf '%f\0' | "$RENAME" -0 's/^/new_/') ;;
    esac
}

for n in $SIZES; do
    run=0
    while [ $run -lt "$RUNS" ]; do
        case $((run % 4)) in
        0) order="floor executor journal rename" ;;
        1) order="executor journal rename floor" ;;
        2) order="journal rename floor executor" ;;
        *) order="rename floor executor journal" ;;
        esac
        for tool in $order; do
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

echo
echo "medians (ms):"
for n in $SIZES; do
    for tool in floor executor journal rename; do
        m=$(awk -v n="$n" -v t="$tool" '$1 == n && $2 == t { print $3 }' "$RESULTS" | sort -n |
            awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
        eval "m_$tool=$m"
    done
    awk -v n="$n" -v f="$m_floor" -v e="$m_executor" -v j="$m_journal" -v r="$m_rename" 'BEGIN {
        printf "N=%-7d floor %8.0f  executor %8.0f  journalled %8.0f  file-rename %8.0f\n", n, f, e, j, r
        printf "          executor/floor %.2f  journalled/executor %.2f  journalled/floor %.2f  executor/file-rename %.2f\n",
               e / f, j / e, j / f, e / r }'
done
echo "raw times: $RESULTS"
