#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Interrupts norvanta-cli at random moments -- SIGKILL, SIGINT or SIGTERM, or a disk that fills up
# while the journal is written -- in renames, undos, redos and both recoveries, over a flat folder,
# a nested tree and rows reached through "..", all on a small loop-mounted ext4 file system. After
# each interruption it does what a user would: `recover` (finish or roll back, at random), then
# `undo`. Then it checks that every file (by inode) is there exactly once, under its old or its new
# name, that no temporary name is left, and that the state folder is never locked: no run is left
# waiting, the folder locks are free and a new rename and its undo go through. One line per round,
# then the counts.
#
#   bench/journal_soak.sh [build-dir]        (as root: it makes and mounts a file-system image)
#   Environment: ROUNDS (100), N (files per round, 3000), SEED, IMAGE_MB (64).
set -u

BUILD=${1:-build}
CLI=$(realpath "$BUILD/bin/norvanta-cli")
ROUNDS=${ROUNDS:-100}
N=${N:-3000}
SEED=${SEED:-$$}
IMAGE_MB=${IMAGE_MB:-64}
RANDOM=$SEED

[ -x "$CLI" ] || {
    echo "build first: cmake --build $BUILD --target norvanta-cli" >&2
    exit 1
}

WORK=$(mktemp -d /tmp/norvanta-journal-soak.XXXXXX)
MNT=$WORK/mnt
mkdir "$MNT"
truncate -s "${IMAGE_MB}M" "$WORK/image"
mkfs.ext4 -q -m 0 -F "$WORK/image" || exit 1
mount -o loop "$WORK/image" "$MNT" || {
    echo "cannot mount a loop file system (root needed)" >&2
    exit 1
}
cleanup() {
    cd /
    umount "$MNT" 2>/dev/null
    rm -rf "$WORK"
}
[ -n "${KEEP:-}" ] || trap cleanup EXIT

tree=$MNT/tree
journals=$MNT/journals
export XDG_CONFIG_HOME=$WORK/config XDG_STATE_HOME=$WORK/state

# Makes the files of a round and names.txt ("path<TAB>new name"), with `before` and `after`:
# "inode relative-path" of every file, sorted by inode.
make_set() { # shape kind
    local shape=$1 kind=$2
    rm -rf "$tree" "$journals" "$MNT/filler"*
    mkdir -p "$tree"
    mkdir -m 700 "$journals"
    local folders=("$tree")
    case $shape in
    nested) folders=("$tree" "$tree/a" "$tree/a/b" "$tree/a/b/c" "$tree/d" "$tree/d/e" "$tree/d/e/f g") ;;
    dots) mkdir -p "$tree/sub" ;;
    esac
    local per=$(((N + ${#folders[@]} - 1) / ${#folders[@]}))
    for folder in "${folders[@]}"; do
        mkdir -p "$folder"
        (cd "$folder" && seq -f 'f%05g.dat' 0 $((per - 1)) | xargs touch)
    done
    (cd "$tree" && find . -type f -printf '%i %P\n') | sort -k1,1n >"$WORK/before"
    awk -v kind="$kind" -v root="$tree" -v dots="$([ "$shape" = dots ] && echo 1)" -v per="$per" \
        -v names="$WORK/names.txt" -v after="$WORK/after.unsorted" '
        {
            ino = $1
            path = substr($0, length($1) + 2)
            slash = match(path, /\/[^\/]*$/)
            folder = slash ? substr(path, 1, slash) : ""
            name = slash ? substr(path, slash + 1) : path
            i = substr(name, 2, 5) + 0
            if (kind == "shift") t = i + 1
            else if (kind == "swaps") t = (i % 2 == 0) ? (i + 1 < per ? i + 1 : i) : i - 1
            else { t = int(i / 5) * 5 + (i % 5 + 1) % 5; if (t >= per) t = i }
            target = sprintf("f%05d.dat", t)
            shown = dots ? root "/sub/../" folder name : root "/" folder name
            printf "%s\t%s\n", shown, target > names
            printf "%s %s%s\n", ino, folder, target > after
        }' "$WORK/before"
    sort -k1,1n "$WORK/after.unsorted" >"$WORK/after"
    rm -f "$WORK/after.unsorted"
}

# Rows through ".." are given from inside the tree, as a user in a subfolder would. A job in the
# background starts with SIGINT ignored: it is given back its default. The subshell becomes the
# program itself, so that its process id is the program's.
cli() {
    (cd "$tree/sub" 2>/dev/null || cd "$tree"; exec env --default-signal=INT,TERM "$CLI" "$@")
}
cli_in_background() {
    cd "$tree/sub" 2>/dev/null || cd "$tree"
    exec env --default-signal=INT,TERM "$CLI" "$@"
}

# Runs a command, and after `ms` milliseconds sends it the signal. Succeeds when the signal, not
# the end of the command, stopped it.
interrupt() { # ms signal command...
    local ms=$1 sig=$2
    shift 2
    (cli_in_background "$@") >/dev/null 2>&1 &
    local pid=$!
    sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -"$sig" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    local status=$?
    case $sig in KILL) [ $status -eq 137 ] ;; INT) [ $status -eq 130 ] ;; TERM) [ $status -eq 143 ] ;; esac
}

# Fills the file system up to its last byte.
fill_disk() {
    local free
    free=$(df --output=avail -B1 "$MNT" | tail -1)
    [ "$free" -gt 4096 ] && fallocate -l $((free - 4096)) "$MNT/filler" 2>/dev/null
    dd if=/dev/zero of="$MNT/filler2" bs=4k 2>/dev/null
    sync -f "$MNT"
}

# Milliseconds a whole rename takes here, to spread the interruptions over it.
make_set flat shift
start=$(date +%s%N)
cli rename --journal "$journals" --names "$WORK/names.txt" >/dev/null
full_ms=$((($(date +%s%N) - start) / 1000000 + 1))
echo "N=$N: a whole rename takes $full_ms ms here"

signals=(KILL INT TERM)
kinds=(shift swaps cycles)
shapes=(flat nested dots)
ops=(rename undo redo recover-finish recover-rollback)
rounds=0 landed=0 disk_full=0 plan_cut=0 lost=0 doubled=0 misplaced=0 temps=0 locked=0
declare -A landed_by
for ((round = 0; round < ROUNDS; round++)); do
    op=${ops[$((round % 5))]}
    shape=${shapes[$(((round / 5) % 3))]}
    kind=${kinds[$((RANDOM % 3))]}
    sig=${signals[$((RANDOM % 3))]}
    # Every sixth round the disk fills up instead: before the plan, or while the run goes on.
    full=$((round % 6 == 5 ? 1 + RANDOM % 2 : 0))
    make_set "$shape" "$kind"
    run=(rename --journal "$journals" --names "$WORK/names.txt")
    what=""
    case $op in
    undo | redo)
        cli "${run[@]}" >/dev/null 2>&1
        [ "$op" = redo ] && cli undo --journal "$journals" >/dev/null 2>&1
        run=("$op" --journal "$journals")
        ;;
    recover-*)
        # A rename cut short first, then its recovery is interrupted. A rename that ran to its
        # end is not run again over the names it gave (that would be another change): the set is
        # made afresh.
        for try in 1 2 3; do
            interrupt $((RANDOM % full_ms)) KILL "${run[@]}" && break
            make_set "$shape" "$kind"
        done
        run=(recover --journal "$journals" "--${op#recover-}")
        ;;
    esac
    # A third of the interruptions come early, while the plan is being made and written.
    delay=$((RANDOM % 3 ? RANDOM % full_ms : 3 + RANDOM % (full_ms / 4 + 1)))
    if ((full == 1)); then
        fill_disk
        cli "${run[@]}" >"$WORK/out" 2>&1 && what="ran on a full disk" || what="refused on a full disk"
        rm -f "$MNT/filler"*
        disk_full=$((disk_full + 1))
        landed=$((landed + 1))
    elif ((full == 2)); then
        (cli_in_background "${run[@]}") >"$WORK/out" 2>&1 &
        pid=$!
        sleep "$(awk -v ms="$delay" 'BEGIN { printf "%.3f", ms / 1000 }')"
        fill_disk
        wait "$pid" 2>/dev/null && what="ended though the disk filled" || what="the disk filled after ${delay} ms"
        rm -f "$MNT/filler"*
        disk_full=$((disk_full + 1))
        landed=$((landed + 1))
    elif interrupt "$delay" "$sig" "${run[@]}"; then
        what="SIG$sig after ${delay} ms"
        landed=$((landed + 1))
        landed_by[$op]=$((${landed_by[$op]:-0} + 1))
    else
        what="ended before SIG$sig"
    fi
    if cli history --journal "$journals" 2>/dev/null | grep -q "interrupted before any file moved"; then
        plan_cut=$((plan_cut + 1))
        what="$what, before its plan was whole"
    fi

    # What a user does next.
    if ((RANDOM % 2)); then choice=--finish; else choice=--rollback; fi
    cli recover --journal "$journals" $choice >"$WORK/recover.out" 2>&1
    recover_status=$?
    cli undo --journal "$journals" >"$WORK/undo.out" 2>&1
    undo_status=$?

    # Every file once, under its old or its new name.
    (cd "$tree" && find . -type f -printf '%i %P\n') | sort -k1,1n >"$WORK/now"
    read -r r_lost r_doubled r_misplaced < <(awk '
        FILENAME == ARGV[1] { old[$1] = substr($0, length($1) + 2); next }
        FILENAME == ARGV[2] { new[$1] = substr($0, length($1) + 2); next }
        { seen[$1]++; name = substr($0, length($1) + 2)
          if (($1 in old) && name != old[$1] && name != new[$1]) misplaced++ }
        END {
            for (i in old) { if (!(i in seen)) lost++; else if (seen[i] > 1) doubled++ }
            print lost + 0, doubled + 0, misplaced + 0
        }' "$WORK/before" "$WORK/after" "$WORK/now")
    r_temps=$(grep -c '\.norvanta-' "$WORK/now")
    # Nothing left waiting, no lock held, and a new run goes through.
    r_locked=0
    cli recover --journal "$journals" 2>/dev/null | grep -q "no interrupted run" || r_locked=1
    grep -q "interrupted" "$WORK/undo.out" && [ $undo_status -eq 2 ] && r_locked=1
    for lock in "$journals"/locks/*.lock; do
        [ -e "$lock" ] && ! flock -n "$lock" true && r_locked=1
    done
    mkdir -p "$MNT/probe"
    touch "$MNT/probe/p.txt"
    if "$CLI" rename --journal "$journals" --set ComboBoxInsertPrefix=z_ "$MNT/probe/p.txt" >/dev/null 2>&1 &&
        "$CLI" undo --journal "$journals" >/dev/null 2>&1 && [ -e "$MNT/probe/p.txt" ]; then :; else r_locked=1; fi
    rm -rf "$MNT/probe"

    rounds=$((rounds + 1))
    lost=$((lost + r_lost))
    doubled=$((doubled + r_doubled))
    misplaced=$((misplaced + r_misplaced))
    temps=$((temps + r_temps))
    locked=$((locked + r_locked))
    r_bad=$((r_lost + r_doubled + r_misplaced + r_temps + r_locked))
    echo "round $((round + 1)): $op, $shape $kind, $what; recover $choice exit $recover_status, undo exit $undo_status;" \
        "lost $r_lost, twice $r_doubled, misplaced $r_misplaced, temporary names $r_temps, locked $r_locked"
    [ -n "${KEEP:-}" ] && [ "$r_bad" -gt 0 ] && echo "kept: $WORK" && break
done
echo "rounds $rounds, interruptions $landed (signals: rename ${landed_by[rename]:-0}, undo ${landed_by[undo]:-0}," \
    "redo ${landed_by[redo]:-0}, recover --finish ${landed_by[recover-finish]:-0}," \
    "recover --rollback ${landed_by[recover-rollback]:-0}; full disk $disk_full), cut before the plan was whole $plan_cut;" \
    "files lost $lost, found twice $doubled, misplaced $misplaced, temporary names left $temps, state folder locked $locked"
[ "$lost" -eq 0 ] && [ "$doubled" -eq 0 ] && [ "$misplaced" -eq 0 ] && [ "$temps" -eq 0 ] && [ "$locked" -eq 0 ] &&
    [ "$landed" -ge 60 ]
