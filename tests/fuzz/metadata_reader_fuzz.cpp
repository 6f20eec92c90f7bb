// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a picture or an audio file: the metadata reader under every name and behind every
// head it tells formats by, so that each parser (Exiv2's, TagLib's and our own checks) sees them.
#include "metadata/media_metadata.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

struct Format {
    const char* Extension;
    std::string_view Head; // what the reader tells the format by
};

constexpr Format kFormats[] = {
    {".jpg", std::string_view("\xFF\xD8\xFF", 3)},
    {".png", std::string_view("\x89PNG\r\n\x1A\n", 8)},
    {".tif", std::string_view("II*\0", 4)},
    {".webp", "RIFF\0\0\0\0WEBP"},
    {".heic", std::string_view("\0\0\0\x18"
                               "ftypheic",
                               12)},
    {".mp3", "ID3"},
    {".mp3", std::string_view("\xFF\xFB", 2)},
    {".flac", "fLaC"},
    {".ogg", "OggS"},
    {".m4a", std::string_view("\0\0\0\x20"
                              "ftypM4A ",
                              12)},
    {".bin", ""},
};

std::string ScratchFile(const char* extension) {
    const char* temp = std::getenv("TMPDIR");
    return std::string(temp && *temp ? temp : "/tmp") + "/norvanta-metadata-fuzz-" +
           std::to_string(getpid()) + extension;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the format, so that every input reaches one parser quickly.
    const Format& format = kFormats[size == 0 ? 0 : data[0] % std::size(kFormats)];
    const std::string path = ScratchFile(format.Extension);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(format.Head.data(), 1, format.Head.size(), file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    const norvanta::Result<norvanta::MediaMetadata> read = norvanta::ReadMediaMetadata(path);
    if (read) {
        for (auto field : {norvanta::MetadataField::DateTaken, norvanta::MetadataField::Camera,
                           norvanta::MetadataField::Artist, norvanta::MetadataField::Album,
                           norvanta::MetadataField::Track, norvanta::MetadataField::Duration})
            (void)norvanta::MetadataFieldText(field, *read);
        if (read->Taken && (read->Taken->Month < 0 || read->Taken->Day < 0)) std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
