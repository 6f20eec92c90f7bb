#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of tests/fuzz with clang and runs each for a while (default 60 s)
# from its seed corpus. Exits non-zero when a target finds a crash, a leak or a hang; the input
# that caused it is left in build-fuzz/findings/. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"

# clang 16 is the first one whose C++23 takes the standard library's std::expected.
packages=(clang-16 libclang-rt-16-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
./scripts/install-deps.sh

build=build-fuzz
targets=(ini_document list_import profile_reader new_name metadata_reader)
CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANTA_FUZZ=ON \
    -DNORVANTA_GUI=OFF -DNORVANTA_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

mkdir -p "$build/findings"
failed=0
passed=0
for t in "${targets[@]}"; do
    # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
    work="$build/corpus/$t"
    mkdir -p "$work"
    log="$build/$t.log"
    status=0
    "$build/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$t-" "$work" "tests/fuzz/corpus/$t" \
        >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -ne 0 ]; then
        failed=$((failed + 1))
        echo "fuzz $t: FAILED after ${runs:-?} executions (exit $status); see $log"
        grep -m5 -E 'ERROR|SUMMARY|==[0-9]+==' "$log" || tail -20 "$log"
    else
        passed=$((passed + 1))
        echo "fuzz $t: ${runs:-?} executions in ${seconds} s, no crash"
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
