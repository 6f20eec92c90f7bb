#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli preview side by side with the floor (reading the folder and computing each new
# name with the same expression engine, norvanta-bench-rename_driver preview-floor), Debian's
# rename (file-rename -n -d) and mmv -n, all showing the same change, IMG_ replaced by Photo_,
# for every file of one large folder: by a regular expression, or with MODE lua by the script
# rule (return row.name:gsub("^IMG_", "Photo_")) against the same Perl expression anchored.
# MODE clash adds three files that hold new names of others (the rows that want them fail;
# mmv is left out there, since it stops to ask);
# MODE tree spreads the N files over N/100 folders of 100 (norvanta-cli -r; the floor and the
# others are left out there, find -type f is timed instead). Nothing is renamed. Prints min and
# median time and the peak memory of each, alternating the tools from run to run. The machine
# may be shared: compare the figures of one run of the script only.
#   bench/compare_cli_preview.sh [BUILD_DIR] [N] [RUNS] [regex|lua|clash|tree]
set -euo pipefail
build=${1:-build-rel}
n=${2:-1000000}
runs=${3:-3}
mode=${4:-regex}
rules=(--regex --find 'IMG_' --replace 'Photo_')
perl_expression='s/IMG_/Photo_/'
case "$mode" in
regex | clash | tree) ;;
lua) rules=(--lua 'return row.name:gsub("^IMG_", "Photo_")'); perl_expression='s/^IMG_/Photo_/' ;;
*) echo "MODE is regex, lua, clash or tree"; exit 2 ;;
esac
cli="$build/bin/norvanta-cli"
driver="$build/bin/norvanta-bench-rename_driver"
[ -x "$cli" ] && [ -x "$driver" ] ||
    { echo "build $cli and $driver first (cmake -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
command -v file-rename >/dev/null || { echo "file-rename is missing (apt-get install rename)"; exit 2; }
command -v mmv >/dev/null || { echo "mmv is missing (apt-get install mmv)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/d"
if [ "$mode" = tree ]; then
    for ((f = 0; f < n / 100; f++)); do
        mkdir "$work/d/$f"
        (cd "$work/d/$f" && seq -f "IMG_%03g.jpg" 1 100 | xargs touch)
    done
else
    (cd "$work/d" && seq -f "IMG_%07g.jpg" 1 "$n" | xargs touch)
    [ "$mode" = clash ] && (cd "$work/d" && touch Photo_0000007.jpg Photo_0500000.jpg "Photo_$(printf %07d "$n").jpg")
fi
sync

# Runs the command, its output thrown away; records "seconds peak-kilobytes".
measure() { # tool command...
    local tool=$1 start end m
    shift
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || [ "$tool" = norvanta ] ||
        { cat "$work/err"; exit 1; }
    end=$(date +%s%N)
    m=$(tail -1 "$work/time")
    echo "$(((end - start) / 1000000))" | awk '{printf "%.3f\n", $1 / 1000}' >>"$work/$tool.times"
    echo "$m" >>"$work/$tool.peaks"
}

if [ "$mode" = tree ]; then
    tools=(find norvanta)
elif [ "$mode" = clash ]; then
    # mmv stops at a clash and asks on the terminal what to do.
    tools=(floor norvanta file-rename)
else
    tools=(floor norvanta file-rename mmv)
fi
run_tool() {
    case $1 in
    floor) measure floor "$driver" preview-floor "$work/d" ;;
    find) measure find find "$work/d" -type f ;;
    norvanta)
        local recurse=()
        [ "$mode" = tree ] && recurse=(-r)
        measure norvanta "$cli" preview "${recurse[@]}" "${rules[@]}" "$work/d"
        ;;
    file-rename) measure file-rename sh -c "find '$work/d' -mindepth 1 -maxdepth 1 -print0 | file-rename -0 -n -d '$perl_expression'" ;;
    mmv) measure mmv sh -c "cd '$work/d' && mmv -n '*IMG_*' '#1Photo_#2'" ;;
    esac
}
# norvanta-cli must show every new name before its times mean anything.
recurse=()
[ "$mode" = tree ] && recurse=(-r)
shown=$("$cli" preview "${recurse[@]}" "${rules[@]}" "$work/d" 2>/dev/null | grep -c $'\tPhoto_' || true)
[ "$shown" -ge "$((n - 3))" ] || { echo "norvanta-cli shows $shown new names of $n"; exit 1; }
for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < ${#tools[@]}; k++)); do
        run_tool "${tools[(i + k) % ${#tools[@]}]}"
    done
done

printf 'N=%d runs=%d mode=%s\n' "$n" "$runs" "$mode"
printf '%-12s %9s %9s %9s %9s\n' tool 'min s' 'median s' 'peak MB' 'B/row'
for tool in "${tools[@]}"; do
    read -r lo med < <(sort -n "$work/$tool.times" |
        awk '{a[NR]=$1} END {printf "%.3f %.3f\n", a[1], (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')
    peak=$(sort -n "$work/$tool.peaks" | tail -1)
    printf '%-12s %9.3f %9.3f %9d %9d\n' "$tool" "$lo" "$med" "$((peak / 1024))" "$((peak * 1024 / n))"
    eval "med_${tool//-/_}=$med"
done
base=${tools[0]}
printf 'norvanta / %s median: %.2f\n' "$base" "$(echo "$med_norvanta / $(eval echo \$med_$base)" | bc -l)"
