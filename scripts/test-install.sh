#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a staging prefix and uses it as an installed program on a fresh account:
# the program folder is read-only, there is no settings file anywhere, HOME and the XDG folders
# point into a temporary folder, and nothing may be written anywhere but the XDG configuration
# and state folders. Checks that the first start is quiet and keeps what the user sets, that a
# killed window's socket is replaced, that the desktop entry changes no default application, and
# validates the desktop entry and the AppStream metainfo. Then the carry-over of a settings file
# an older build left beside the program. Usage: scripts/test-install.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
build=$(realpath "$build")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=io.github.norvanta.Norvanta

tmp=$(mktemp -d)
cleanup() {
    [ -n "${window_pid:-}" ] && kill "$window_pid" 2>/dev/null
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

for f in bin/norvanta-cli libexec/norvanta/norvanta-readers.so libexec/norvanta/norvanta-script.so \
    libexec/norvanta/norvanta-digests.so share/norvanta/Language/ENG.ini share/man/man1/norvanta-cli.1.gz \
    share/bash-completion/completions/norvanta-cli share/zsh/vendor-completions/_norvanta-cli \
    share/fish/vendor_completions.d/norvanta-cli.fish; do
    [ -e "$prefix/$f" ] && pass "installed $f" || fail "missing $f"
done
# The module of readers is found from the installed program.
cp tests/data/metadata/camera.jpeg "$tmp/camera.jpeg"
[ "$(HOME="$tmp/readers-home" XDG_CONFIG_HOME= XDG_STATE_HOME= "$prefix/bin/norvanta-cli" preview --template '<camera>' "$tmp/camera.jpeg" | cut -f2)" = "Canon EOS R5.jpeg" ] &&
    pass "installed readers read a picture" || fail "installed readers do not read a picture"
# So are the script engine and the digests.
[ "$(HOME="$tmp/readers-home" XDG_CONFIG_HOME= XDG_STATE_HOME= "$prefix/bin/norvanta-cli" preview --lua 'return row.base:upper() .. row.ext' "$tmp/camera.jpeg" | cut -f2)" = "CAMERA.jpeg" ] &&
    pass "installed script engine runs a script" || fail "installed script engine does not run a script"
[ "$(HOME="$tmp/readers-home" XDG_CONFIG_HOME= XDG_STATE_HOME= "$prefix/bin/norvanta-cli" preview --template '<md5:8>' "$tmp/camera.jpeg" | cut -f2)" = "$(md5sum "$tmp/camera.jpeg" | cut -c1-8).jpeg" ] &&
    pass "installed digests hash a file" || fail "installed digests do not hash a file"
rm -f "$tmp/camera.jpeg"
gzip -t "$prefix/share/man/man1/norvanta-cli.1.gz" 2>/dev/null && pass "manual page compressed" ||
    fail "manual page is not gzip"
gui=0
if [ -x "$prefix/bin/norvanta" ]; then
    gui=1
    entry=$prefix/share/applications/$app_id.desktop
    for f in share/man/man1/norvanta.1.gz share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
        share/icons/hicolor/scalable/apps/$app_id.svg; do
        [ -e "$prefix/$f" ] && pass "installed $f" || fail "missing $f"
    done
    out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] && pass "desktop entry valid" ||
        fail "desktop-file-validate: $out"
    grep -q '^MimeType=' "$entry" && fail "the desktop entry names file types" || pass "desktop entry names no file types"
    appstreamcli validate --no-net --pedantic --explain "$prefix/share/metainfo/$app_id.metainfo.xml" >"$tmp/as.txt" 2>&1 &&
        pass "metainfo valid (pedantic)" || { cat "$tmp/as.txt"; fail "appstreamcli validate --pedantic"; }
    grep -q 'example\.org\|org\.example' "$entry" "$prefix/share/metainfo/$app_id.metainfo.xml" &&
        fail "example.org in the desktop data" || pass "no example.org in the desktop data"

    # The default application of each type, as xdg-mime finds it in a sandbox of XDG folders that
    # holds applications of its own, without and with the installed entry.
    mime=$tmp/mime
    mkdir -p "$mime/config" "$mime/system/applications"
    for app in editor:text/plain viewer:image/jpeg reader:application/pdf files:inode/directory; do
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s %%F\nMimeType=%s;\n' \
            "${app%%:*}" "${app%%:*}" "${app#*:}" >"$mime/system/applications/${app%%:*}.desktop"
    done
    update-desktop-database "$mime/system/applications"
    cp -r "$prefix/share/applications" "$mime/installed"
    update-desktop-database "$mime/installed"
    defaults() {
        for type in text/plain image/jpeg application/pdf inode/directory; do
            printf '%s=' "$type"
            env -i PATH=/usr/bin:/bin HOME="$mime" XDG_CONFIG_HOME="$mime/config" XDG_DATA_HOME="$mime/data" \
                XDG_DATA_DIRS="$1" xdg-mime query default "$type"
        done
    }
    before=$(defaults "$mime/system")
    after=$(defaults "$mime/installed/..:$mime/system")
    [ -d "$mime/installed/../installed" ] && [ "$before" = "$after" ] && [[ "$before" == *editor.desktop* ]] &&
        pass "installing the desktop entry changes no default application" ||
        fail "defaults before: $before; after: $after"
    rm -rf "$mime"
fi

# The installed program runs as an ordinary user whose home is in the temporary folder; the
# program folder cannot be written (for root every folder can, so root runs it as nobody).
home=$tmp/home
mkdir -p "$home/files/sub"
touch "$home/files/photo one.jpg" "$home/files/sub/deep.txt"
mkdir -p "$home/clash" && touch "$home/clash/a1.txt" "$home/clash/a2.txt"
mkdir -m 700 "$tmp/runtime"
# A fresh account: HOME alone; the XDG folders are at their defaults and do not exist yet.
run() {
    local env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$tmp/runtime" LANG=C.UTF-8 "${extra_env[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups "${env[@]}" "$@"
    else
        "${env[@]}" "$@"
    fi
}
extra_env=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$tmp"
    chown -R nobody:nogroup "$home" "$tmp/runtime"
fi
chmod -R a-w "$prefix"
snapshot() { (cd "$tmp" && find . -path ./prefix -prune -o -print | sort); }
before=$(snapshot)
config=$home/.config/norvanta
state=$home/.local/state/norvanta

cli=$prefix/bin/norvanta-cli
out=$(run "$cli" --version) && [[ "$out" == *"$version"* ]] && pass "--version says $version" ||
    fail "--version printed '$out', expected $version"

out=$(run "$cli" preview --set RadioUppercase=-1 "$home/files")
[[ "$out" == *"PHOTO ONE.jpg"* ]] && pass "preview from the installed program" || fail "preview printed '$out'"

# The installed language files are chosen by the locale: without their digits the two names
# clash, and the count is in the locale's language.
out=$(run env LANG=ru_RU.UTF-8 "$cli" preview --set CheckBoxDeleteNumber=-1 "$home/clash" 2>&1 >/dev/null || true)
[[ "$out" == *"1 конфликт"* ]] && pass "a Russian locale gets the installed Russian texts" || fail "Russian locale printed '$out'"

if [ $gui = 1 ]; then
    # The window of the installed program on a fresh account: an option, the theme, Settings -> OK
    # and a rename are kept, and no message box opens (tests/app/installed_window_test.cpp).
    if [ -x "$build/bin/installed_window_test" ]; then
        extra_env=(QT_QPA_PLATFORM=offscreen NORVANTA_TEST_PROGRAM="$prefix/bin/norvanta")
        run "$build/bin/installed_window_test" >"$tmp/first-hour.txt" 2>&1 &&
            pass "first hour in the installed window: settings saved, renamed with no message" ||
            { cat "$tmp/first-hour.txt"; fail "installed_window_test"; }
        extra_env=()
        rm -f "$tmp/first-hour.txt"
    else
        fail "no $build/bin/installed_window_test"
    fi

    # A first start of the real window prints nothing; killed outright, it leaves its socket,
    # which the next start replaces quietly; a start after that hands its path over and ends.
    # Both windows on one display, so that the second is in the first one's session. What the
    # program itself prints is kept apart from the messages of xvfb-run.
    server=150
    while [ -e "/tmp/.X$server-lock" ] || [ -e "/tmp/.X11-unix/X$server" ]; do server=$((server + 1)); done
    start_window() {
        run xvfb-run -n "$server" -s "-nolisten tcp" sh -c 'exec "$@" 2>"$0"' "$tmp/runtime/window.txt" \
            "$prefix/bin/norvanta" "$@" >/dev/null 2>&1 &
        window_pid=$!
        for _ in $(seq 100); do
            ls "$tmp/runtime"/norvanta-handoff-* >/dev/null 2>&1 && break
            sleep 0.1
        done
    }
    start_window "$home/files"
    socket=$(ls "$tmp/runtime"/norvanta-handoff-* 2>/dev/null | head -1)
    [ -n "$socket" ] && pass "the window listens on $(basename "$socket")" || fail "no hand-off socket in the runtime folder"
    # xvfb-run's shell and Xvfb: the window is the program's own process.
    window_process() { pgrep -f "^$prefix/bin/norvanta( |$)" | head -1; }
    window=$(window_process)
    if [ -n "$window" ] && [ -n "$socket" ]; then
        cp "$tmp/runtime/window.txt" "$tmp/first-window.txt"
        kill -KILL "$window"
        wait "$window_pid" 2>/dev/null || true
        # xvfb-run leaves its X server behind when the program is killed outright.
        pkill -f "^Xvfb :$server " 2>/dev/null || true
        for _ in $(seq 50); do [ -e "/tmp/.X$server-lock" ] || break; sleep 0.1; done
        [ -S "$socket" ] && pass "a killed window leaves its socket" || echo "note: the socket went with the killed window"
        start_window "$home/files"
        # The new window is up once it answers on the socket (the stale file refuses).
        for _ in $(seq 100); do
            [ -n "$(window_process)" ] && python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])' "$socket" 2>/dev/null && break
            sleep 0.1
        done
        [ -n "$(window_process)" ] && pass "the next window started" || fail "no window after the killed one"
        # The same desktop session: the display the window runs on, named in its socket.
        display=:${socket##*norvanta-handoff-_}
        status=0
        extra_env=(DISPLAY="$display" QT_QPA_PLATFORM=offscreen)
        run timeout 10 "$prefix/bin/norvanta" "$home/files/sub/deep.txt" >"$tmp/second.txt" 2>&1 || status=$?
        extra_env=()
        [ $status = 0 ] && [ ! -s "$tmp/second.txt" ] && pass "a later start hands its path to the window and ends" ||
            { cat "$tmp/second.txt"; fail "the later start ended with $status"; }
        kill "$(window_process)" 2>/dev/null || true
        wait "$window_pid" 2>/dev/null || true
        window_pid=
        [ ! -e "$socket" ] && pass "a window ended by a signal removes its socket" || fail "socket left after SIGTERM"
        cat "$tmp/first-window.txt" "$tmp/runtime/window.txt" >"$tmp/windows.txt"
        [ ! -s "$tmp/windows.txt" ] && pass "both windows started quietly (nothing on standard error)" ||
            { cat "$tmp/windows.txt"; fail "a window printed something"; }
        rm -f "$tmp/runtime/window.txt" "$tmp/first-window.txt" "$tmp/windows.txt" "$tmp/second.txt"
    else
        fail "the window did not start"
        cat "$tmp/runtime/window.txt"
    fi
fi

out=$(run "$cli" rename --set ComboBoxInsertPrefix=x_ "$home/files" 2>&1) || fail "rename: $out"
[ -e "$home/files/x_photo one.jpg" ] && pass "rename from the installed program" || fail "rename did nothing: $out"
if [ -d "$state" ] && [ -n "$(ls -A "$state")" ]; then
    pass "rename state in the XDG state folder: $(ls -A "$state" | tr '\n' ' ')"
else
    fail "nothing written to $state"
fi
# Folders of the fresh account are made private when first written.
for folder in "$config" "$state"; do
    [ -e "$folder" ] || continue
    mode=$(stat -c %a "$folder")
    [ "$mode" = 700 ] && pass "${folder#$home/} is private" || fail "${folder#$home/} has mode $mode"
done

# Nothing but the XDG folders, the runtime folder and the renamed files changed.
after=$(snapshot)
strays=$(comm -13 <(echo "$before") <(echo "$after") |
    grep -Ev '^\./home/\.(config|local)(/|$)|^\./home/files/|^\./runtime(/|$)|^\./as\.txt$' || true)
[ -z "$strays" ] && pass "nothing written outside the XDG folders" || fail "written elsewhere: $strays"

# An older build's settings file beside the program is carried over to a new user's file once.
chmod u+w "$prefix/bin"
printf '[Setting]\r\nIncludeSubDir=1\r\n' >"$prefix/bin/norvanta.ini"
chmod a-w "$prefix/bin"
home=$tmp/home2
mkdir -p "$home/files/sub"
touch "$home/files/a.txt" "$home/files/sub/deep.txt"
[ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$home"
out=$(run "$cli" preview --window-settings "$home/files" 2>&1 || run "$cli" preview "$home/files" 2>&1)
[[ "$out" == *"deep.txt"* ]] && pass "earlier settings still apply" || fail "settings not read: '$out'"
grep -q IncludeSubDir=1 "$home/.config/norvanta/norvanta.ini" 2>/dev/null && pass "settings carried over to the XDG folder" ||
    fail "no $home/.config/norvanta/norvanta.ini"

if [ $failures -ne 0 ]; then
    echo "$failures install check(s) failed" >&2
    exit 1
fi
echo "install checks passed"
