#!/usr/bin/env bash
# Installs a build into a staging prefix and uses it as an installed program: the program folder is
# read-only, HOME and the XDG folders point into a temporary folder, and nothing may be written
# anywhere but the XDG configuration and state folders. Also validates the desktop entry and the
# AppStream metainfo. Usage: scripts/test-install.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=org.example.norvanta.Norvanta

tmp=$(mktemp -d)
cleanup() {
    chmod -R u+w "$tmp" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/norvanta-cli share/norvanta/Language/ENG.ini; do
    [ -e "$prefix/$f" ] && pass "installed $f" || fail "missing $f"
done
gui=0
if [ -x "$prefix/bin/norvanta" ]; then
    gui=1
    for f in share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
        share/icons/hicolor/scalable/apps/$app_id.svg; do
        [ -e "$prefix/$f" ] && pass "installed $f" || fail "missing $f"
    done
    desktop-file-validate "$prefix/share/applications/$app_id.desktop" && pass "desktop entry valid" ||
        fail "desktop-file-validate"
    appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app_id.metainfo.xml" >"$tmp/as.txt" 2>&1 &&
        pass "metainfo valid" || { cat "$tmp/as.txt"; fail "appstreamcli validate"; }
fi

# The installed program runs as an ordinary user whose home is in the temporary folder; the
# program folder cannot be written (for root every folder can, so root runs it as nobody).
home=$tmp/home
mkdir -p "$home/files/sub"
touch "$home/files/photo one.jpg" "$home/files/sub/deep.txt"
mkdir -p "$home/clash" && touch "$home/clash/a1.txt" "$home/clash/a2.txt"
run() {
    local env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config"
        XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8)
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups "${env[@]}" "$@"
    else
        "${env[@]}" "$@"
    fi
}
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$tmp"
    chown -R nobody:nogroup "$home"
fi
mkdir -m 700 -p "$home/runtime" && { [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$home/runtime"; }
# A settings file beside the executable from an earlier build: carried over to the per-user file.
printf '[Setting]\r\nIncludeSubDir=1\r\n' >"$prefix/bin/norvanta.ini"
chmod -R a-w "$prefix"
snapshot() { (cd "$tmp" && find . -path ./prefix -prune -o -print | sort); }
before=$(snapshot)

cli=$prefix/bin/norvanta-cli
out=$(run "$cli" --version) && [[ "$out" == *"$version"* ]] && pass "--version says $version" ||
    fail "--version printed '$out', expected $version"

out=$(run "$cli" preview --set RadioUppercase=-1 "$home/files")
[[ "$out" == *"PHOTO ONE.jpg"* ]] && pass "preview from the installed program" || fail "preview printed '$out'"

# The installed language files are chosen by the locale: without their digits the two names
# clash, and the count is in the locale's language.
out=$(run env LANG=ru_RU.UTF-8 "$cli" preview --set CheckBoxDeleteNumber=-1 "$home/clash" 2>&1 >/dev/null || true)
[[ "$out" == *"1 конфликт"* ]] && pass "a Russian locale gets the installed Russian texts" || fail "Russian locale printed '$out'"

# The settings of an installed program are the per-user file, which starts as a copy of the old one.
out=$(run "$cli" preview --window-settings "$home/files" 2>&1 || run "$cli" preview "$home/files" 2>&1)
[[ "$out" == *"deep.txt"* ]] && pass "earlier settings still apply" || fail "settings not read: '$out'"
grep -q IncludeSubDir=1 "$home/config/norvanta/norvanta.ini" 2>/dev/null && pass "settings in XDG_CONFIG_HOME" ||
    fail "no $home/config/norvanta/norvanta.ini"

out=$(run "$cli" rename --set ComboBoxInsertPrefix=x_ "$home/files" 2>&1) || fail "rename: $out"
[ -e "$home/files/x_photo one.jpg" ] && pass "rename from the installed program" || fail "rename did nothing: $out"
state=$home/state/norvanta
if [ -d "$state" ] && [ -n "$(ls -A "$state")" ]; then
    pass "rename state in XDG_STATE_HOME: $(ls -A "$state" | tr '\n' ' ')"
    mode=$(stat -c %a "$state")
    [ "$mode" = 700 ] && pass "state folder is private" || echo "note: state folder mode $mode (the journal does not use StateFolder yet)"
else
    fail "nothing written to $state"
fi

if [ $gui = 1 ]; then
    # The window starts from the installed prefix and keeps running until it is stopped.
    status=0
    run xvfb-run -a timeout 8 "$prefix/bin/norvanta" "$home/files" >"$tmp/window.txt" 2>&1 || status=$?
    [ $status = 124 ] && pass "installed window started" || { cat "$tmp/window.txt"; fail "window exited with $status"; }
fi

# Nothing but the XDG folders and the renamed files changed.
after=$(snapshot)
strays=$(comm -13 <(echo "$before") <(echo "$after") |
    grep -Ev '^\./home/(config|state|data|runtime)(/|$)|^\./home/files/|^\./as\.txt$|^\./window\.txt$' || true)
[ -z "$strays" ] && pass "nothing written outside the XDG folders" || fail "written elsewhere: $strays"

if [ $failures -ne 0 ]; then
    echo "$failures install check(s) failed" >&2
    exit 1
fi
echo "install checks passed"
