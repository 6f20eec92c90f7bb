#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli binds the tag, Chinese-script and Unicode libraries only when a name needs them:
# none is linked into the program, --version and a plain preview never load the module of
# readers, and a name that reads a picture's Exif does.
set -eu
cli=$1
picture=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

needed=$(readelf -d "$cli" | grep NEEDED || true)
for lib in libexiv2 libtag libopencc libicu libexpat; do
    case $needed in *"$lib"*) fail "$cli is linked with $lib";; esac
done

LD_DEBUG=files "$cli" --version >/dev/null 2>"$tmp/version.log"
grep -q norvanta-readers "$tmp/version.log" && fail "--version loads the module of readers"
printf x >"$tmp/a.txt"
LD_DEBUG=files "$cli" preview --regex --find '^a$' --replace b "$tmp/a.txt" >"$tmp/plain.out" 2>"$tmp/plain.log"
grep -q norvanta-readers "$tmp/plain.log" && fail "a plain preview loads the module of readers"
grep -q "b.txt" "$tmp/plain.out" || fail "plain preview: $(cat "$tmp/plain.out")"

cp "$picture" "$tmp/p.jpeg"
LD_DEBUG=files "$cli" preview --template '<camera>' "$tmp/p.jpeg" >"$tmp/camera.out" 2>"$tmp/camera.log"
grep -q norvanta-readers "$tmp/camera.log" || fail "a picture tag does not load the module of readers"
grep -q "Canon EOS R5.jpeg" "$tmp/camera.out" || fail "picture tag: $(cat "$tmp/camera.out")"
echo ok
