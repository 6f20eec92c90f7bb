#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the window and norvanta-cli (not the tests) and starts the window
# with the given paths.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)" --target norvanta norvanta-cli
if [ ! -x build/bin/norvanta ]; then
    echo "The window is not built yet; norvanta-cli is in build/bin."
    exit 0
fi
exec build/bin/norvanta "$@"
