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
        if (split.Second.find_first_of("/\\") != std::string::npos) std::abort();
    }
    return 0;
}
