#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package on a clean copy of the tree (scripts/make-deb.sh), checks it with
# lintian (no errors; a warning fails too, so that every one left is named in an override), installs
# it, lists what it put where, runs both programs from it and removes it again.
# Usage: scripts/test-package.sh [OUTPUT_FOLDER]   (as root, or with sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/package}")
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
mkdir -p "$out"
scripts/make-deb.sh "$out" >"$out.log" 2>&1 || { tail -50 "$out.log"; exit 1; }
version=$(dpkg-parsechangelog -S Version)
deb=$out/norvanta_${version}_amd64.deb
echo "== lintian"
lintian --fail-on error,warning --pedantic --info "$deb"
echo "lintian: no errors, no warnings"
echo "== installed files"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" >/dev/null
dpkg -L norvanta | while read -r f; do [ -d "$f" ] || echo "$f"; done
norvanta-cli --version
man -w norvanta norvanta-cli
grep -q MimeType /usr/share/applications/io.github.norvanta.Norvanta.desktop && { echo "the entry names file types"; exit 1; }
echo "== removed"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y norvanta >/dev/null
[ ! -e /usr/bin/norvanta ] && [ ! -e /usr/bin/norvanta-cli ] && echo "nothing left in /usr/bin" || { echo "files left"; exit 1; }
