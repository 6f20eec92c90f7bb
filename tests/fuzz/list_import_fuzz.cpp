// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an imported file list: decoding, line splitting and the path/new-name split.
#include "filelist/list_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = norvanta::DecodeListText(bytes);
    for (const std::string& line : norvanta::SplitLines(text)) {
        if (line.find('\n') != std::string::npos) std::abort();
        const norvanta::ImportLine split = norvanta::SplitImportLine(line);
        // The new name is kept as given, "/" and all (the planner refuses it); only a line with a
        // tab has one, and the path ends at the first tab.
        if (!split.Second.empty() && line.find('\t') == std::string::npos) std::abort();
        if (split.First.find('\t') != std::string::npos) std::abort();
    }
    return 0;
}
