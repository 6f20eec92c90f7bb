#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of the main window: English and Chinese, light and dark, at
# 1024x768 and 1400x1000, one of the conflict marks, and German, Japanese, Russian (light) and
# Traditional Chinese (dark) at 1024x768, and a run under way in English and Chinese, on Qt's
# offscreen platform (no display needed), into docs/screenshots/. Under Xvfb
# (xvfb-run -s "-screen 0 1600x1200x24", QT_QPA_PLATFORM=xcb) docs_screenshots takes the screen.
# The Chinese, Japanese and Korean ones need a CJK font (fonts-wqy-microhei).
# Usage: scripts/take-screenshots.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target docs_screenshots
out=docs/screenshots
mkdir -p "$out"
for language in ENG CNS; do
    for theme in 1 2; do
        for size in 1024x768 1400x1000; do
            name=$([ $language = ENG ] && echo en || echo zh)-$([ $theme = 1 ] && echo light || echo dark)-$size.png
            QT_QPA_PLATFORM=offscreen "$build/bin/docs_screenshots" $language $theme "${size%x*}" "${size#*x}" \
                "$out/$name" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
            echo "$out/$name"
        done
    done
done
QT_QPA_PLATFORM=offscreen "$build/bin/docs_screenshots" ENG 1 1024 768 "$out/en-light-conflicts-1024x768.png" conflicts \
    2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
echo "$out/en-light-conflicts-1024x768.png"
for shot in "ENG 1 en-light" "CNS 2 zh-dark"; do
    set -- $shot
    QT_QPA_PLATFORM=offscreen "$build/bin/docs_screenshots" $1 $2 1024 768 "$out/$3-handgiven-1024x768.png" handgiven \
        2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
    echo "$out/$3-handgiven-1024x768.png"
done
for language in ENG CNS; do
    for mode in script script-error; do
        name=$([ $language = ENG ] && echo en || echo zh)-light-$mode-1024x768.png
        QT_QPA_PLATFORM=offscreen "$build/bin/docs_screenshots" $language 1 1024 768 "$out/$name" $mode \
            2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
        echo "$out/$name"
    done
done
# A long run under way, held at a move while the picture is taken: the Cancel button and the
# progress on the status bar, the rows moved so far.
for language in ENG CNS; do
    name=$([ $language = ENG ] && echo en || echo zh)-light-running-1024x768.png
    QT_QPA_PLATFORM=offscreen "$build/bin/docs_screenshots" $language 1 1024 768 "$out/$name" running \
        2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
    echo "$out/$name"
done
for shot in "DEU 1 de-light" "JPN 1 ja-light" "RUS 1 ru-light" "CHT 2 zh_TW-dark"; do
    set -- $shot
    QT_QPA_PLATFORM=offscreen "$build/bin/docs_screenshots" "$1" "$2" 1024 768 "$out/$3-1024x768.png" \
        2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
    echo "$out/$3-1024x768.png"
done
# Digests in the names of a list being read: rows named, rows still waiting, the progress.
for shot in "ENG en" "CNS zh"; do
    set -- $shot
    QT_QPA_PLATFORM=offscreen "$build/bin/docs_screenshots" "$1" 1 1024 768 "$out/$2-light-reading-1024x768.png" reading \
        2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
    echo "$out/$2-light-reading-1024x768.png"
done
