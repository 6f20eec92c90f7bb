#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# norvanta-cli binds the C++ run-time and the tag, Chinese-script, Unicode, Lua and digest
# libraries only when a name needs them: none is linked into the program, --version and a plain
# preview open none of our modules, a picture's Exif opens the readers, a script the script
# engine, a hash tag the digests; and a program without its modules says why a script fails.
set -eu
cli=$1
picture=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

needed=$(readelf -d "$cli" | grep NEEDED || true)
libraries="libexiv2 libtag libopencc libicu libexpat liblua libcrypto libz"
# A sanitized build keeps the shared C++ run-time, which the sanitizers' own needs.
case $needed in *libasan* | *libtsan*) ;; *) libraries="$libraries libstdc++ libgcc_s";; esac
for lib in $libraries; do
    case $needed in *"$lib"*) fail "$cli is linked with $lib";; esac
done

# "what it loads", the files a run opens through the dynamic loader.
loads() { LD_DEBUG=files "$@" 2>&1 >"$tmp/out" | grep 'file=' | sed 's/.*file=\([^ ]*\).*/\1/' | sort -u; }
opens() { echo "$1" | grep -q "$2"; }

version=$(loads "$cli" --version)
opens "$version" norvanta- && fail "--version opens a module: $version"
printf x >"$tmp/a.txt"
plain=$(loads "$cli" preview --regex --find '^a$' --replace b "$tmp/a.txt")
opens "$plain" norvanta- && fail "a plain preview opens a module: $plain"
grep -q "b.txt" "$tmp/out" || fail "plain preview: $(cat "$tmp/out")"

cp "$picture" "$tmp/p.jpeg"
camera=$(loads "$cli" preview --template '<camera>' "$tmp/p.jpeg")
opens "$camera" norvanta-readers || fail "a picture tag does not open the readers"
opens "$camera" norvanta-script && fail "a picture tag opens the script engine"
grep -q "Canon EOS R5.jpeg" "$tmp/out" || fail "picture tag: $(cat "$tmp/out")"

script=$(loads "$cli" preview --lua 'return row.base:upper() .. row.ext' "$tmp/a.txt")
opens "$script" norvanta-script || fail "a script does not open the script engine"
opens "$script" liblua || fail "a script does not bind liblua"
opens "$script" norvanta-readers && fail "a script that reads no tag opens the readers"
grep -q "A.txt" "$tmp/out" || fail "script: $(cat "$tmp/out")"

hash=$(loads "$cli" preview --template '<crc32>' "$tmp/a.txt")
opens "$hash" norvanta-digests || fail "a hash tag does not open the digests"
opens "$hash" norvanta-script && fail "a hash tag opens the script engine"
grep -q "8cdc1683.txt" "$tmp/out" || fail "hash tag: $(cat "$tmp/out")"

# No language file is read for a preview that shows no text, and under a locale only the heads
# of the files are read to choose one.
if command -v strace >/dev/null; then
    # LeakSanitizer cannot run under ptrace.
    traced_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    env ASAN_OPTIONS="$traced_asan" LANG=C.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= strace -f -qq -e trace=openat -o "$tmp/trace" \
        "$cli" preview --regex --find '^a$' --replace b "$tmp/a.txt" >/dev/null
    grep -q 'Language/' "$tmp/trace" && fail "a plain preview reads language files: $(grep Language/ "$tmp/trace")"
    env ASAN_OPTIONS="$traced_asan" LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= strace -f -qq -e trace=openat,read,close -o "$tmp/trace" \
        "$cli" preview --regex --find '^a$' --replace b "$tmp/a.txt" >/dev/null
    grep -q 'Language/DEU.ini' "$tmp/trace" || fail "the locale's choice reads no language file"
    # Each file's head is one read of at most 4096 bytes; the one chosen is read whole only when a
    # text is shown, which this preview never does.
    awk '/openat\(.*Language\/.*\.ini/ { fd = $NF; next }
         fd != "" && index($0, "close(" fd ")") { fd = ""; next }
         fd != "" && index($0, "read(" fd ",") && $NF + 0 > 4096 { bad = 1 }
         END { exit bad }' "$tmp/trace" || fail "a language file is read beyond its head"
else
    echo "strace is missing: the language file reads are not checked"
fi

# The program alone, without the folder of its modules: the script's rows fail with the reason.
mkdir "$tmp/bin"
cp "$cli" "$tmp/bin/norvanta-cli"
status=0
"$tmp/bin/norvanta-cli" preview --lua 'return "x"' "$tmp/a.txt" >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -ne 0 ] || fail "a script without its engine succeeds"
grep -q "the script engine could not be loaded: .*norvanta-script.so" "$tmp/err" ||
    fail "no reason for the missing engine: $(cat "$tmp/err")"
"$tmp/bin/norvanta-cli" preview --regex --find '^a$' --replace b "$tmp/a.txt" 2>"$tmp/err" | grep -q "b.txt" ||
    fail "a plain preview needs the modules"
[ -s "$tmp/err" ] && fail "a plain preview warns: $(cat "$tmp/err")"
# Tags and digests are left empty, and it says why, once.
"$tmp/bin/norvanta-cli" preview --template '<camera>x<md5>' "$tmp/p.jpeg" "$tmp/a.txt" >"$tmp/out" 2>"$tmp/err"
grep -q "x.jpeg" "$tmp/out" || fail "tags without the readers: $(cat "$tmp/out")"
[ "$(grep -c "warning: the tag readers could not be loaded" "$tmp/err")" = 1 ] ||
    fail "no single reason for the missing readers: $(cat "$tmp/err")"
[ "$(grep -c "warning: the digests could not be loaded" "$tmp/err")" = 1 ] ||
    fail "no single reason for the missing digests: $(cat "$tmp/err")"
echo ok
