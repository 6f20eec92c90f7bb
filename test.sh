#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything with warnings as errors and runs every test;
# then runs the core and command-line tests again under AddressSanitizer + UBSan, and the core
# tests under ThreadSanitizer (the planner, the folder view and the scans use threads).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DNORVANTA_WERROR=ON -DNORVANTA_ASSERTIONS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
scripts/test-install.sh build
# The Debian package (a second, clean build with its own test run): NORVANTA_TEST_PACKAGE=1.
if [ "${NORVANTA_TEST_PACKAGE:-0}" = 1 ]; then
    scripts/test-package.sh build/package
fi

if [ "${NORVANTA_SKIP_ASAN:-0}" != 1 ]; then
    cmake -S . -B build-asan -DNORVANTA_WERROR=ON -DNORVANTA_ASSERTIONS=ON -DNORVANTA_SANITIZE=ON -DNORVANTA_GUI=OFF -DNORVANTA_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Debug
    cmake --build build-asan -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi

if [ "${NORVANTA_SKIP_TSAN:-0}" != 1 ]; then
    cmake -S . -B build-tsan -DNORVANTA_WERROR=ON -DNORVANTA_TSAN=ON -DNORVANTA_GUI=OFF -DNORVANTA_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build-tsan -j"$jobs" --target norvanta_core_tests
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/bin/norvanta_core_tests --gtest_brief=1
fi
