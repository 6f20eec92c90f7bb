#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli rename against Debian's rename (file-rename) and mmv doing the same change — a
# prefix "x_" on every file of one folder — on a fresh tree each run. Prints the median of each.
#   bench/compare_cli_rename.sh [BUILD_DIR] [N] [RUNS]
set -euo pipefail
build=${1:-build-rel}
n=${2:-100000}
runs=${3:-5}
cli="$build/bin/norvanta-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
command -v file-rename >/dev/null || { echo "file-rename is missing (apt-get install rename)"; exit 2; }
command -v mmv >/dev/null || { echo "mmv is missing (apt-get install mmv)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_tree() {
    rm -rf "$work/d"
    mkdir -p "$work/d"
    (cd "$work/d" && seq -f "file%06g.txt" 1 "$n" | xargs touch)
    # Let the file system write the new tree out first, so neither side pays for it.
    sync
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

time_of() { # prints seconds of the command
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

cli_times=()
rename_times=()
mmv_times=()
run_cli() {
    make_tree
    cli_times+=("$(time_of "$cli" rename --journal "$work/journal" --set 'ComboBoxInsertPrefix=x_' "$work/d")")
    [ "$(ls "$work/d" | grep -c '^x_')" -eq "$n" ] || { echo "norvanta-cli did not rename every file"; exit 1; }
}
run_rename() {
    make_tree
    rename_times+=("$(time_of sh -c "cd '$work/d' && find . -maxdepth 1 -type f -printf '%P\0' | file-rename -0 's/^/x_/'")")
    [ "$(ls "$work/d" | grep -c '^x_')" -eq "$n" ] || { echo "file-rename did not rename every file"; exit 1; }
}
run_mmv() {
    make_tree
    mmv_times+=("$(time_of sh -c "cd '$work/d' && mmv '*' 'x_#1'")")
    [ "$(ls "$work/d" | grep -c '^x_')" -eq "$n" ] || { echo "mmv did not rename every file"; exit 1; }
}
# Rotate which tool goes first, so that none always follows another's clean-up.
for ((i = 0; i < runs; i++)); do
    case $((i % 3)) in
    0) run_cli; run_rename; run_mmv ;;
    1) run_rename; run_mmv; run_cli ;;
    2) run_mmv; run_cli; run_rename ;;
    esac
done
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
rename_median=$(printf '%s\n' "${rename_times[@]}" | median)
printf 'N=%d runs=%d\n' "$n" "$runs"
printf 'norvanta-cli rename : median %.3f s\n' "$cli_median"
printf 'file-rename         : median %.3f s\n' "$rename_median"
mmv_median=$(printf '%s\n' "${mmv_times[@]}" | median)
printf 'mmv                 : median %.3f s\n' "$mmv_median"
printf 'ratio cli/file-rename: %.2f\n' "$(echo "$cli_median / $rename_median" | bc -l)"
printf 'ratio cli/mmv        : %.2f\n' "$(echo "$cli_median / $mmv_median" | bc -l)"
