// SPDX-License-Identifier: GPL-3.0-or-later
// Any text read as an INI document: reading, listing, writing a value and reading it back.
#include "base/ini_document.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    norvanta::IniDocument document = norvanta::IniDocument::Parse(text);
    const auto sections = document.Sections();
    for (size_t i = 0; i < sections.size() && i < 8; ++i)
        if (sections[i].Entries != document.Entries(sections[i].Name)) std::abort();

    // A written value reads back as written (trimmed, line breaks as blanks) after a round trip.
    document.SetValue("Option", "Fuzz", "a\r\nb ");
    const norvanta::IniDocument again = norvanta::IniDocument::Parse(document.Serialize());
    if (again.Value("Option", "Fuzz") != "a  b") std::abort();
    return 0;
}
