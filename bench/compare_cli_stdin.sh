#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli preview of one large folder given as a PATH against the same preview of its files
# read from standard input: NUL-separated (--from0, as find -print0 writes them) and one a line
# ("-"). The lists are written to files first, so the times are norvanta-cli's alone; one more
# run pipes find straight in. Prints the median time of each and how far stdin is behind.
#   bench/compare_cli_stdin.sh [BUILD_DIR] [N] [RUNS]
set -euo pipefail
build=${1:-build-rel}
n=${2:-1000000}
runs=${3:-5}
cli="$build/bin/norvanta-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/d"
(cd "$work/d" && seq -f "IMG_%07g.jpg" 1 "$n" | xargs touch)
find "$work/d" -mindepth 1 -maxdepth 1 -print0 >"$work/list0"
find "$work/d" -mindepth 1 -maxdepth 1 >"$work/list"
sync

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# Prints the seconds the command took, its output thrown away.
measure() {
    /usr/bin/time -f '%e' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
    cat "$work/time"
}
rules=(--regex --find 'IMG_' --replace 'Photo_')
folder_times=()
nul_times=()
line_times=()
pipe_times=()
# The three must show the same rows before their times mean anything.
[ "$("$cli" preview "${rules[@]}" "$work/d" | sort | md5sum)" = "$("$cli" preview "${rules[@]}" --from0 <"$work/list0" | sort | md5sum)" ] ||
    { echo "the folder and the NUL list give different rows"; exit 1; }
[ "$("$cli" preview "${rules[@]}" - <"$work/list" | wc -l)" -eq "$n" ] || { echo "the line list misses rows"; exit 1; }
run_one() {
    case $1 in
    0) folder_times+=("$(measure "$cli" preview "${rules[@]}" "$work/d")") ;;
    1) nul_times+=("$(measure sh -c "exec '$cli' preview --regex --find IMG_ --replace Photo_ --from0 <'$work/list0'")") ;;
    2) line_times+=("$(measure sh -c "exec '$cli' preview --regex --find IMG_ --replace Photo_ - <'$work/list'")") ;;
    3) pipe_times+=("$(measure sh -c "find '$work/d' -mindepth 1 -maxdepth 1 -print0 | '$cli' preview --regex --find IMG_ --replace Photo_ --from0")") ;;
    esac
}
# Each round starts with another of the four, so none always follows the same one.
for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < 4; k++)); do run_one $(((i + k) % 4)); done
done
folder=$(printf '%s\n' "${folder_times[@]}" | median)
nul=$(printf '%s\n' "${nul_times[@]}" | median)
line=$(printf '%s\n' "${line_times[@]}" | median)
piped=$(printf '%s\n' "${pipe_times[@]}" | median)
printf 'N=%d runs=%d\n' "$n" "$runs"
printf 'preview FOLDER             : median %.2f s\n' "$folder"
printf 'preview --from0 < list     : median %.2f s (%+.0f%%)\n' "$nul" "$(echo "($nul / $folder - 1) * 100" | bc -l)"
printf 'preview - < list           : median %.2f s (%+.0f%%)\n' "$line" "$(echo "($line / $folder - 1) * 100" | bc -l)"
printf 'find -print0 | preview --from0: median %.2f s (%+.0f%%)\n' "$piped" "$(echo "($piped / $folder - 1) * 100" | bc -l)"
