#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli preview against Debian's rename (file-rename -n -d) showing the same change —
# IMG_ replaced by Photo_ — for every file of one large folder: by a regular expression, or with
# MODE lua by the script rule (return row.name:gsub("^IMG_", "Photo_")) against the same Perl
# expression anchored. Neither side renames anything. Prints the median time of each and
# norvanta-cli's peak memory.
#   bench/compare_cli_preview.sh [BUILD_DIR] [N] [RUNS] [regex|lua]
set -euo pipefail
build=${1:-build-rel}
n=${2:-1000000}
runs=${3:-3}
mode=${4:-regex}
case "$mode" in
regex) rules=(--regex --find 'IMG_' --replace 'Photo_'); perl_expression='s/IMG_/Photo_/' ;;
lua) rules=(--lua 'return row.name:gsub("^IMG_", "Photo_")'); perl_expression='s/^IMG_/Photo_/' ;;
*) echo "MODE is regex or lua"; exit 2 ;;
esac
cli="$build/bin/norvanta-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
command -v file-rename >/dev/null || { echo "file-rename is missing (apt-get install rename)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/d"
(cd "$work/d" && seq -f "IMG_%07g.jpg" 1 "$n" | xargs touch)
sync

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# Prints "seconds peak-kilobytes" of the command, its output thrown away.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
    cat "$work/time"
}

cli_times=()
rename_times=()
cli_peak=0
run_cli() {
    local t m
    read -r t m < <(measure "$cli" preview "${rules[@]}" "$work/d")
    cli_times+=("$t")
    ((m > cli_peak)) && cli_peak=$m
    return 0
}
run_rename() {
    local t m
    read -r t m < <(measure sh -c "find '$work/d' -mindepth 1 -maxdepth 1 -print0 | file-rename -0 -n -d '$perl_expression'")
    rename_times+=("$t")
}
# The two must agree on what they would do before their times mean anything.
[ "$("$cli" preview "${rules[@]}" "$work/d" | grep -c $'\tPhoto_')" -eq "$n" ] ||
    { echo "norvanta-cli does not show every new name"; exit 1; }
for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then run_cli; run_rename; else run_rename; run_cli; fi
done
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
rename_median=$(printf '%s\n' "${rename_times[@]}" | median)
printf 'N=%d runs=%d mode=%s\n' "$n" "$runs" "$mode"
printf 'norvanta-cli preview : median %.2f s, peak %d MB\n' "$cli_median" "$((cli_peak / 1024))"
printf 'file-rename -n -d    : median %.2f s (%s)\n' "$rename_median" "$perl_expression"
printf 'speed-up             : %.1fx\n' "$(echo "$rename_median / $cli_median" | bc -l)"
