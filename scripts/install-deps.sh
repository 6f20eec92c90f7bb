#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Norvanta builds, tests and runs with; does nothing when all are present.
set -euo pipefail
packages=(
    cmake g++ make pkg-config
    libpcre2-dev libssl-dev zlib1g-dev libopencc-dev opencc libcli11-dev
    libexiv2-dev libtag1-dev libmediainfo-dev libicu-dev libexpat1-dev liblua5.4-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    jhead libimage-exiftool-perl
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    golang-github-mozillazg-go-pinyin-dev
    rename mmv time hyperfine bc xvfb xauth adwaita-icon-theme strace linux-perf
    fusefat exfat-fuse fuse3 dosfstools exfatprogs
    libqt6svg6 qt6-translations-l10n fonts-wqy-microhei libopencc-data shared-mime-info desktop-file-utils appstream dpkg-dev file libglib2.0-bin
    xdg-utils debhelper lintian
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
