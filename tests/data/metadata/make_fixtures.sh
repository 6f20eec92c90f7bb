#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the small picture and audio files the metadata tests read. Run once from this folder;
# the results are committed, so building and testing need none of these tools:
# imagemagick, libimage-exiftool-perl, libheif-examples, webp, ffmpeg.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Pictures: 16x12 pixels of plain colour.
/usr/bin/convert -size 16x12 xc:'#3060a0' "$tmp/base.png"
/usr/bin/convert "$tmp/base.png" -quality 60 "$tmp/base.jpg"

# A camera JPEG with every value the picture tags read.
cp "$tmp/base.jpg" camera.jpeg
exiftool -q -overwrite_original \
    -DateTimeOriginal='2024:07:01 09:15:30' -Make='Canon' -Model='Canon EOS R5' \
    -LensModel='RF24-105mm F4 L IS USM' -ISO=200 -ExposureTime=1/250 -FNumber=2.8 \
    -FocalLength=50 -Orientation#=6 \
    -GPSLatitude=48.858370 -GPSLatitudeRef=N -GPSLongitude=2.294481 -GPSLongitudeRef=E camera.jpeg

# A JPEG without any metadata.
cp "$tmp/base.jpg" bare.jpeg
exiftool -q -overwrite_original -all= bare.jpeg

# The same date in each further picture format; "/" in the model tests the name replacement.
dated() { exiftool -q -overwrite_original -DateTimeOriginal="$2" -Make='NIKON CORPORATION' -Model="$3" "$1"; }
cp "$tmp/base.png" dated.png && dated dated.png '2024:07:02 18:00:05' 'NIKON D750'
/usr/bin/convert "$tmp/base.png" -compress none "$tmp/base.tif"
cp "$tmp/base.tif" dated.tif && dated dated.tif '2024:07:03 07:45:00' 'COOLPIX A/B'
cwebp -quiet -q 50 "$tmp/base.png" -o dated.webp && dated dated.webp '2024:07:04 12:00:00' 'NIKON Z 6'
# HEIF pictures take their Exif from a JPEG: AVIF (which Exiv2 0.27 reads) and HEIC (whose Exif it
# does not find in files made by libheif, so the tests only expect it to be seen as a picture).
cp "$tmp/base.jpg" "$tmp/dated.jpg" && dated "$tmp/dated.jpg" '2024:07:05 08:30:00' 'NIKON Z 8'
heif-enc -A -q 30 "$tmp/dated.jpg" -o dated.avif >/dev/null
heif-enc -q 30 "$tmp/dated.jpg" -o dated.heic >/dev/null

# Audio: silence, tagged. FLAC keeps a long silence in a few bytes, so it carries minutes.
tags=(-metadata artist='Miles Example' -metadata album='Kind of Test' -metadata title='So What?'
      -metadata track=3/9 -metadata disc=1/2 -metadata date=1959 -metadata genre=Jazz)
enc() { ffmpeg -loglevel error -y -f lavfi -i "anullsrc=r=$1:cl=mono" -t "$2" "${@:3}"; }
enc 8000 2 -c:a libmp3lame -b:a 8k "${tags[@]}" -id3v2_version 3 tagged.mp3
enc 1000 125 -c:a flac -compression_level 12 -frame_size 16384 "${tags[@]}" tagged.flac
enc 8000 2 -c:a libvorbis -q:a 0 "${tags[@]}" tagged.ogg
enc 48000 2 -c:a libopus -b:a 6k "${tags[@]}" tagged.opus
enc 8000 2 -c:a aac -b:a 8k "${tags[@]}" tagged.m4a
enc 8000 2 -c:a libmp3lame -b:a 8k -map_metadata -1 -write_xing 0 -id3v2_version 0 bare.mp3
