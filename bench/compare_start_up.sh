#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up cost of norvanta-cli: --version, a preview of one file and the same with a one-line
# script (which opens the script engine's module), against the floor of a C++
# program that prints one line, and mmv's usage message when mmv is installed. Each round runs
# every command RUNS times under perf stat (rounds alternate the order); prints the min and
# median over the rounds of the mean wall time per start, and the page faults.
# An older build's norvanta-cli, when given, runs --version and the preview beside them.
#   bench/compare_start_up.sh [BUILD_DIR] [ROUNDS] [RUNS] [OLDER_CLI]
set -euo pipefail
build=${1:-build-rel}
rounds=${2:-7}
runs=${3:-200}
cli="$build/bin/norvanta-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
command -v perf >/dev/null || { echo "perf is missing"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <cstdio>\nint main() { std::puts("floor 1.0"); }\n' >"$work/floor.cpp"
c++ -O2 "$work/floor.cpp" -o "$work/floor"
printf x >"$work/IMG_0001.jpg"

names=(floor version preview script)
commands=("$work/floor" "$cli --version" "$cli preview --regex --find IMG_ --replace Photo_ $work/IMG_0001.jpg"
    "$cli preview --lua return(row.name:gsub('IMG_','Photo_')) $work/IMG_0001.jpg")
if [ -n "${4:-}" ]; then
    names+=(older-version older-preview)
    commands+=("$4 --version" "$4 preview --regex --find IMG_ --replace Photo_ $work/IMG_0001.jpg")
fi
if command -v mmv >/dev/null; then
    names+=(mmv)
    commands+=("mmv -h")
fi

# "milliseconds faults" of one command, the means of RUNS starts.
measure() {
    perf stat -e page-faults -r "$runs" $1 >/dev/null 2>"$work/stat" || true
    awk '/page-faults/ {gsub(",", "", $1); f = $1} /seconds time elapsed/ {t = $1 * 1000} END {printf "%.3f %s\n", t, f}' "$work/stat"
}
declare -A times faults
for ((r = 0; r < rounds; r++)); do
    order=("${!names[@]}")
    ((r % 2)) && order=($(printf '%s\n' "${order[@]}" | tac))
    for i in "${order[@]}"; do
        read -r t f < <(measure "${commands[$i]}")
        times[${names[$i]}]+="$t "
        faults[${names[$i]}]=$f
    done
done
stats() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {printf "min %.2f ms, median %.2f ms", a[1], (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
printf 'rounds=%d runs=%d; %s\n' "$rounds" "$runs" "$(uptime | sed 's/.*load/load/')"
for name in "${names[@]}"; do
    printf '%-13s: %s (%s page faults)\n' "$name" "$(echo "${times[$name]}" | stats)" "${faults[$name]}"
done
echo "libraries bound by norvanta-cli: $(ldd "$cli" | grep -c '=>')"
