#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from debian/ on a clean copy of the tree, as dpkg-buildpackage would
# on a fresh checkout, and puts norvanta_<version>_amd64.deb (and its .buildinfo and .changes)
# in the given folder (default: build). Extra arguments go to dpkg-buildpackage; set
# DEB_BUILD_OPTIONS=nocheck to leave out the tests.
# Install the result with: sudo apt-get install ./build/norvanta_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build}")
shift || true
mkdir -p "$out"
version=$(dpkg-parsechangelog -S Version)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The files of the tree as they are now (committed or not), never a build folder.
mkdir "$tmp/norvanta-$version"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 tar -cf - --no-recursion | tar -xf - -C "$tmp/norvanta-$version"
(cd "$tmp/norvanta-$version" && dpkg-buildpackage -us -uc -b -j"${JOBS:-4}" "$@")
cp "$tmp"/norvanta*_"$version"_*.deb "$tmp"/norvanta_"$version"_*.buildinfo "$tmp"/norvanta_"$version"_*.changes "$out"/
ls "$out"/norvanta_"$version"_*.deb
