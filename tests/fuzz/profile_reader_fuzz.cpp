// SPDX-License-Identifier: GPL-3.0-or-later
// Any file as a rename profile: the import, then the options the window or the command line
// would take from it.
#include "config/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchFile() {
    const char* temp = std::getenv("TMPDIR");
    return std::string(temp && *temp ? temp : "/tmp") + "/norvanta-profile-fuzz-" + std::to_string(getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    const norvanta::ProfileImport imported = norvanta::ImportOption(path);
    norvanta::RenameOptions options;
    norvanta::ApplyProfile(imported.Read, options, norvanta::BuiltInText);
    // An import that succeeded holds only values the controls can take.
    if (imported.Ok && (options.SerialStart < norvanta::kSerialStartRange.Min ||
                        options.SerialStart > norvanta::kSerialStartRange.Max))
        std::abort();
    (void)norvanta::ProfileFromOptions(options, norvanta::BuiltInText);
    return 0;
}
