// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The video reader (MediaInfo): recording date, frame size and length of MP4, MOV, M4V, MKV,
// WebM and AVI files, for the video tags and columns.

#include "base/result.h"
#include "metadata/media_metadata.h"

#include <cstdint>
#include <string_view>

namespace norvanta {

// Whether the first bytes of a file are those of a video container MediaInfo reads here:
// Matroska/WebM, AVI, or a QuickTime file without an "ftyp" box. MP4, MOV and M4V with one are
// told apart from M4A audio only by their tracks, so ReadVideo is simply tried on them.
bool LooksLikeVideo(std::string_view head);
bool IsIsoMediaHead(std::string_view head);

// Reads a video's recording date, length and frame size from the open regular file `fd` of
// `size` bytes. The read keeps to the budgets of every metadata read (kMetadataByteBudget,
// kMetadataTimeBudget) whatever the container asks for, so a damaged or hostile file can't make
// the list read gigabytes: beyond them it fails with ETIMEDOUT. Fails when no video track is found.
Result<MediaMetadata> ReadVideo(int fd, int64_t size);

} // namespace norvanta
