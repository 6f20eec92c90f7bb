// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The readers that need Exiv2, TagLib, OpenCC or ICU, loaded on first use from a module of
// our own; used by metadata/ and rules/.

#include "metadata/media_metadata.h"

#include <string>
#include <string_view>

namespace norvanta {

// The readers that need Exiv2, TagLib, OpenCC or ICU live in a module of their own ("norvanta-readers.so"),
// loaded on first use: binding those libraries costs every start of the program more than a
// short command takes, and most commands never read a tag.
struct LibraryReaders {
    int Version;        // kLibraryReadersVersion of the module's build
    unsigned long Size; // sizeof(LibraryReaders) of the module's build

    // ReadMediaMetadata's work, the file already checked to be a regular file.
    Result<MediaMetadata> (*ReadMedia)(const std::string& path);

    // Calls `entry` with each key and its first candidate of an OpenCC dictionary (.ocd2).
    // False when the file is missing or damaged; entries given before the damage was seen stay given.
    bool (*ReadCharacterDictionary)(const std::string& path,
                                    void (*entry)(void* context, std::string_view key,
                                                  std::string_view value),
                                    void* context);

    // ICU: the composed or decomposed normal form of valid UTF-8 (the text itself on failure);
    // every script in Latin letters, Han runs through `pinyin`, and with `ascii` the result in
    // plain ASCII, what has no ASCII form left out.
    std::string (*Normalize)(const std::string& text, bool composed);
    std::string (*ToLatin)(const std::string& text, bool ascii,
                           std::string (*pinyin)(const std::string& han));
};

// Raised whenever this struct or MediaMetadata changes shape.
inline constexpr int kLibraryReadersVersion = 6;
inline constexpr const char* kLibraryReadersModule = "norvanta-readers.so";
// The one symbol the module exports, of type `const void* ()`, returning the LibraryReaders table.
inline constexpr const char* kLibraryReadersEntry = "norvanta_library_readers";

// The module beside the running program (<program folder>/<libexec>/norvanta-readers.so), loaded
// once; nullptr when it is missing, cannot be loaded or comes from another build. Thread-safe.
const LibraryReaders* LoadLibraryReaders();

// Where LoadLibraryReaders looks, and why it failed (empty when it did not).
std::string LibraryReadersPath();
std::string LibraryReadersError();

} // namespace norvanta
