#!/usr/bin/env bash
# norvanta-cli preview against Debian's rename (file-rename -n -d) showing the same change —
# IMG_ replaced by Photo_ by a regular expression — for every file of one large folder. Neither
# side renames anything. Prints the median time of each and norvanta-cli's peak memory.
#   bench/compare_cli_preview.sh [BUILD_DIR] [N] [RUNS]
set -euo pipefail
build=${1:-build-rel}
n=${2:-1000000}
runs=${3:-3}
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
    read -r t m < <(measure "$cli" preview --regex --find 'IMG_' --replace 'Photo_' "$work/d")
    cli_times+=("$t")
    ((m > cli_peak)) && cli_peak=$m
    return 0
}
run_rename() {
    local t m
    read -r t m < <(measure sh -c "find '$work/d' -mindepth 1 -maxdepth 1 -print0 | file-rename -0 -n -d 's/IMG_/Photo_/'")
    rename_times+=("$t")
}
# The two must agree on what they would do before their times mean anything.
[ "$("$cli" preview --regex --find 'IMG_' --replace 'Photo_' "$work/d" | grep -c $'\tPhoto_')" -eq "$n" ] ||
    { echo "norvanta-cli does not show every new name"; exit 1; }
for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then run_cli; run_rename; else run_rename; run_cli; fi
done
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
rename_median=$(printf '%s\n' "${rename_times[@]}" | median)
printf 'N=%d runs=%d\n' "$n" "$runs"
printf 'norvanta-cli preview : median %.2f s, peak %d MB\n' "$cli_median" "$((cli_peak / 1024))"
printf 'file-rename -n -d    : median %.2f s\n' "$rename_median"
printf 'speed-up             : %.1fx\n' "$(echo "$rename_median / $cli_median" | bc -l)"
