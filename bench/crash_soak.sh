#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills norvanta-cli at random moments while it renames N files of one folder (a shift, swaps or
# cycles of five, in turn; where the file system exchanges names, swaps and cycles are exchanges), then recovers with --finish or --rollback (chosen at random; the
# recovery itself is killed at a random moment every other time and run again) and checks that
# every file (by inode) is there exactly once, under its old name after a roll-back or its new
# name after a finish, with no temporary name left. Prints one line per run and the totals.
#
#   bench/crash_soak.sh [build-dir]
#   Environment: N (100000), RUNS (12), WORK (a folder on the file system to test; default a new
#   folder under /tmp), SEED (random seed), KINDS (the sets taken in turn: "shift swaps cycles").
set -u

BUILD=${1:-build}
CLI=$BUILD/bin/norvanta-cli
DRIVER=$BUILD/bin/norvanta-bench-rename_driver
N=${N:-100000}
RUNS=${RUNS:-12}
read -r -a kinds <<<"${KINDS:-shift swaps cycles}"
SEED=${SEED:-$$}
WORK=${WORK:-$(mktemp -d /tmp/norvanta-crash-soak.XXXXXX)}
RANDOM=$SEED

[ -x "$CLI" ] && [ -x "$DRIVER" ] || {
    echo "build first: cmake --build $BUILD --target norvanta-cli norvanta-bench-rename_driver" >&2
    exit 1
}

dir=$WORK/tree
journals=$WORK/journals

# names.txt: "path<TAB>new name" for the set; expected-finish: "inode name" after a finish.
make_set() { # kind
    rm -rf "$dir" "$journals"
    mkdir "$dir"
    mkdir -m 700 "$journals"
    "$DRIVER" make "$dir" "$N" || exit 1
    find "$dir" -maxdepth 1 -type f -printf '%i %f\n' | sort -k2 >"$WORK/before"
    awk -v kind="$1" -v dir="$dir" -v n="$N" '
        { ino[NR - 1] = $1; name[NR - 1] = $2 }
        END {
            for (i = 0; i < n; i++) {
                if (kind == "shift") t = sprintf("f%07d.dat", i + 1)
                else if (kind == "swaps") t = name[(i % 2 == 0 && i + 1 < n) ? i + 1 : (i % 2 ? i - 1 : i)]
                else t = name[(int(i / 5) * 5 + (i % 5 + 1) % 5 < n) ? int(i / 5) * 5 + (i % 5 + 1) % 5 : i]
                printf "%s/%s\t%s\n", dir, name[i], t > "'"$WORK"'/names.txt"
                printf "%s %s\n", ino[i], t > "'"$WORK"'/after.unsorted"
            }
        }' "$WORK/before"
    sort -k2 "$WORK/after.unsorted" >"$WORK/after"
    rm -f "$WORK/after.unsorted"
}

# Milliseconds a whole run takes here, to spread the kills over it.
make_set "${kinds[0]}"
start=$(date +%s%N)
"$CLI" rename --journal "$journals" --names "$WORK/names.txt" "$dir" >/dev/null
full_ms=$((($(date +%s%N) - start) / 1000000))
echo "N=$N: a whole run takes $full_ms ms here"

# Succeeds when the signal, not the end of the command, stopped it. (A kill of a process that has
# ended but is not yet waited for succeeds too, so the exit status decides.)
kill_after() { # ms command...
    local ms=$1
    shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $? -eq 137 ] || return 1
    killed=$((killed + 1))
}

runs=0
killed=0
lost=0
misplaced=0
temps=0
for ((run = 0; run < RUNS; run++)); do
    kind=${kinds[run % ${#kinds[@]}]}
    make_set $kind
    cut="rename ran to its end"
    kill_after $((RANDOM % (full_ms + 1))) "$CLI" rename --journal "$journals" --names "$WORK/names.txt" "$dir" &&
        cut="rename killed"
    # Killed before its plan was on disk, a run has moved nothing, and there is nothing to finish.
    unplanned=0
    if "$CLI" history --journal "$journals" 2>/dev/null | grep -q "interrupted before any file moved"; then
        unplanned=1
        cut="$cut before its plan was written"
    fi
    if ((RANDOM % 2)); then choice=--finish; else choice=--rollback; fi
    if ((run % 2)); then
        kill_after $((RANDOM % (full_ms / 2 + 1))) "$CLI" recover --journal "$journals" $choice &&
            cut="$cut, recovery killed"
    fi
    "$CLI" recover --journal "$journals" $choice >"$WORK/recover.out" 2>&1
    status=$?
    # A run that was not cut short needs no recovery and ends under the new names.
    if grep -q "no interrupted run" "$WORK/recover.out"; then
        if cmp -s <(find "$dir" -mindepth 1 -maxdepth 1 -printf '%i %f\n' | sort -k2) "$WORK/after"; then
            want=$WORK/after
        else
            want=$WORK/before
        fi
    elif [ "$choice" = --finish ] && [ "$unplanned" -eq 0 ]; then
        want=$WORK/after
    else
        want=$WORK/before
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -printf '%i %f\n' | sort -k2 >"$WORK/now"
    run_lost=$(awk 'NR == FNR { seen[$1]++; next } !($1 in seen) { n++ } END { print n + 0 }' "$WORK/now" "$want")
    run_misplaced=$(sort "$WORK/now" | comm -3 - <(sort "$want") | wc -l)
    run_temps=$(grep -c '\.norvanta-' "$WORK/now")
    runs=$((runs + 1))
    lost=$((lost + run_lost))
    misplaced=$((misplaced + run_misplaced))
    temps=$((temps + run_temps))
    echo "run $((run + 1)) $kind $choice ($cut): recover exit $status, lost $run_lost, misplaced entries $run_misplaced, temporary names $run_temps"
done
rm -rf "$dir" "$journals"
echo "runs $runs, processes killed $killed, files lost $lost, entries misplaced $misplaced, temporary names left $temps"
[ "$lost" -eq 0 ] && [ "$misplaced" -eq 0 ] && [ "$temps" -eq 0 ]
