#!/usr/bin/env bash
# Builds the Debian package norvanta_<version>_amd64.deb in the given build folder (default: build)
# from the programs only; install it with: sudo apt-get install ./build/norvanta_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target norvanta norvanta-cli
(cd "$build" && cpack -G DEB)
ls "$build"/norvanta_*.deb
