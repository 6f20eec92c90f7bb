#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the JPEGs that the two picture readers (the picture tool and the in-process one) are
# compared on. Run once from this folder; the results are committed, so building and testing need
# neither tool: imagemagick, libimage-exiftool-perl.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p readers
/usr/bin/convert -size 48x32 gradient:'#204080-#e0c040' -quality 70 "$tmp/base.jpg"
/usr/bin/convert -size 48x32 gradient:'#802040-#40e0c0' -quality 70 -interlace Plane "$tmp/progressive.jpg"
/usr/bin/convert -size 16x12 xc:'#a03060' -quality 60 "$tmp/thumb.jpg"
et() { exiftool -q -overwrite_original "$@"; }

cp "$tmp/base.jpg" readers/no-exif.jpg && et -all= readers/no-exif.jpg
cp "$tmp/base.jpg" readers/original.jpg && et -DateTimeOriginal='2021:03:04 05:06:07' readers/original.jpg
cp "$tmp/base.jpg" readers/digitized.jpg && et -CreateDate='2019:11:12 13:14:15' readers/digitized.jpg
cp "$tmp/base.jpg" readers/modified.jpg && et -ModifyDate='2018:01:02 03:04:05' readers/modified.jpg
cp "$tmp/base.jpg" readers/three-dates.jpg &&
    et -DateTimeOriginal='2022:02:02 02:02:02' -CreateDate='2023:03:03 03:03:03' \
       -ModifyDate='2024:04:04 04:04:04' readers/three-dates.jpg
cp "$tmp/base.jpg" readers/rotated-90.jpg &&
    et -DateTimeOriginal='2020:05:06 07:08:09' -Orientation#=6 -Make=Canon -Model='Canon EOS R5' readers/rotated-90.jpg
cp "$tmp/base.jpg" readers/rotated-270.jpg && et -DateTimeOriginal='2020:05:06 07:08:10' -Orientation#=8 readers/rotated-270.jpg
cp "$tmp/base.jpg" readers/thumbnail.jpg &&
    et -DateTimeOriginal='2017:08:09 10:11:12' '-ThumbnailImage<='"$tmp/thumb.jpg" readers/thumbnail.jpg
cp "$tmp/base.jpg" readers/thumbnail-no-date.jpg && et -Make=Nikon '-ThumbnailImage<='"$tmp/thumb.jpg" readers/thumbnail-no-date.jpg
cp "$tmp/progressive.jpg" readers/progressive.jpg && et -DateTimeOriginal='2016:12:31 23:59:59' readers/progressive.jpg
cp "$tmp/base.jpg" readers/exif-no-date.jpg && et -Make=Canon -Model='Canon EOS R5' -ISO=100 readers/exif-no-date.jpg
cp "$tmp/base.jpg" readers/digitized-and-modified.jpg &&
    et -CreateDate='2015:05:05 05:05:05' -ModifyDate='2014:04:04 04:04:04' readers/digitized-and-modified.jpg
cp "$tmp/base.jpg" readers/xmp-date.jpg && et -all= -XMP-exif:DateTimeOriginal='2013:03:03 03:03:03' readers/xmp-date.jpg
