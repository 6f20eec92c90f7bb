#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli rename side by side with the floor (a bare loop of one no-replace renameat2 per
# file, norvanta-bench-rename_driver floor-sixty), Debian's rename (file-rename)
# and mmv, all making the same change: in one folder of N files, "_x" after every name whose
# stem ends in 0 to 5 (a regular expression that matches 60% of them). A fresh tree for every
# timed run; the order of the tools rotates from run to run. Prints min and median time and the
# peak memory of each, and norvanta-cli's ratios. The machine may be shared: compare the
# figures of one run of the script only.
#   bench/compare_cli_rename.sh [BUILD_DIR] [N] [RUNS]
set -euo pipefail
build=${1:-build-rel}
n=${2:-100000}
runs=${3:-5}
cli="$(realpath -m "$build/bin/norvanta-cli")"
driver="$(realpath -m "$build/bin/norvanta-bench-rename_driver")"
[ -x "$cli" ] && [ -x "$driver" ] ||
    { echo "build $cli and $driver first (cmake -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
command -v file-rename >/dev/null || { echo "file-rename is missing (apt-get install rename)"; exit 2; }
command -v mmv >/dev/null || { echo "mmv is missing (apt-get install mmv)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected=$(seq -f "file%07g" 1 "$n" | grep -c '[0-5]$')

make_tree() {
    rm -rf "$work/d"
    mkdir -p "$work/d"
    (cd "$work/d" && seq -f "file%07g.txt" 1 "$n" | xargs touch)
    # Let the file system write the new tree out first, so neither side pays for it.
    sync
}

# Runs the command in the tree, its output thrown away; records "seconds peak-kilobytes".
measure() { # tool command...
    local tool=$1
    shift
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time" sh -c 'cd "$0" && exec "$@"' "$work/d" "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    m=$(tail -1 "$work/time")
    echo "$(((end - start) / 1000000))" | awk '{printf "%.3f\n", $1 / 1000}' >>"$work/$tool.times"
    echo "$m" >>"$work/$tool.peaks"
    local done
    done=$(ls "$work/d" | grep -c '_x\.txt$' || true)
    [ "$done" -eq "$expected" ] || { echo "$tool renamed $done files, not $expected"; exit 1; }
}

run_tool() {
    make_tree
    case $1 in
    floor) measure floor "$driver" floor-sixty . ;;
    norvanta) rm -rf "$work/journal"; mkdir -m 700 "$work/journal"
        measure norvanta "$cli" rename --journal "$work/journal" --regex --find '([0-5])$' --replace '$1_x' . ;;
    file-rename) measure file-rename sh -c "find . -maxdepth 1 -type f -printf '%P\0' | file-rename -0 's/([0-5])\.txt\$/\$1_x.txt/'" ;;
    mmv) measure mmv mmv '*[0-5].txt' '#1#2_x.txt' ;;
    esac
}

tools=(floor norvanta file-rename mmv)
for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < ${#tools[@]}; k++)); do
        run_tool "${tools[(i + k) % ${#tools[@]}]}"
    done
done

stat_of() { sort -n "$work/$1.times" | awk '{a[NR]=$1} END {m=(NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2); printf "%.3f %.3f\n", a[1], m}'; }
printf 'N=%d runs=%d (files renamed: %d)\n' "$n" "$runs" "$expected"
printf '%-12s %9s %9s %9s\n' tool 'min s' 'median s' 'peak MB'
for tool in "${tools[@]}"; do
    read -r lo med < <(stat_of "$tool")
    peak=$(sort -n "$work/$tool.peaks" | tail -1)
    printf '%-12s %9.3f %9.3f %9d\n' "$tool" "$lo" "$med" "$((peak / 1024))"
    eval "med_${tool//-/_}=$med"
done
printf 'norvanta / floor median: %.2f\n' "$(echo "$med_norvanta / $med_floor" | bc -l)"
printf 'norvanta / mmv median:   %.2f\n' "$(echo "$med_norvanta / $med_mmv" | bc -l)"
echo "each norvanta run against the mmv run of the same round:"
paste "$work/norvanta.times" "$work/mmv.times" | awk '{printf "  %.3f s vs %.3f s%s\n", $1, $2, ($1 < $2 ? "" : "  (not faster)")}'
