#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli preview of "<sha256>" names against sha256sum over the same N files of SIZE_KB
# kilobytes each (page cache warm for both: the first run of each is not counted). The goal is
# norvanta-cli within 1.2x of sha256sum. Prints the median time of each and the ratio.
#   bench/compare_hash.sh [BUILD_DIR] [N] [SIZE_KB] [RUNS]
set -euo pipefail
build=${1:-build-rel}
n=${2:-1000}
size_kb=${3:-1024}
runs=${4:-5}
cli="$build/bin/norvanta-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/d"
head -c $((size_kb * 1024)) /dev/urandom >"$work/seed"
for ((i = 1; i <= n; i++)); do
    # Each file differs in its first bytes, so no two digests agree.
    { printf '%08d' "$i"; tail -c +9 "$work/seed"; } >"$work/d/file_$i.bin"
done
sync

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
seconds() {
    /usr/bin/time -f '%e' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
    cat "$work/time"
}
cli_command=("$cli" preview --template '<sha256>' "$work/d")
sum_command=(sh -c "sha256sum '$work'/d/*")

# Both must give the same digests before their times mean anything.
diff <("${cli_command[@]}" | awk -F'\t' '{sub(/\.bin$/, "", $2); print $2}' | sort) \
     <("${sum_command[@]}" | awk '{print $1}' | sort) >/dev/null || { echo "norvanta-cli and sha256sum disagree"; exit 1; }

cli_times=()
sum_times=()
for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
        cli_times+=("$(seconds "${cli_command[@]}")")
        sum_times+=("$(seconds "${sum_command[@]}")")
    else
        sum_times+=("$(seconds "${sum_command[@]}")")
        cli_times+=("$(seconds "${cli_command[@]}")")
    fi
done
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
sum_median=$(printf '%s\n' "${sum_times[@]}" | median)
printf 'N=%d files of %d KB, runs=%d\n' "$n" "$size_kb" "$runs"
printf 'norvanta-cli <sha256> : median %.2f s\n' "$cli_median"
printf 'sha256sum             : median %.2f s\n' "$sum_median"
printf 'ratio                 : %.2fx (goal: at most 1.20x)\n' "$(echo "$cli_median / $sum_median" | bc -l)"
