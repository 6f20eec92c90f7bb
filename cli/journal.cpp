/*
 * Turns a list of renamed path pairs into bytes and back, picks the default place for them and
 * writes them to a file. The byte form is a fixed marker and a NUL, then the old and new path of
 * each pair, each closed by a NUL. EncodeJournal and DecodeJournal must agree on it, and
 * WriteJournal stores what EncodeJournal returns.
 */
#include "cli/journal.h"

#include "base/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace norvanta {

namespace {
constexpr std::string_view kMagic = "NORVANTA-JOURNAL 1";
}

// A relative XDG_STATE_HOME is passed over, since the place would then depend on the working
// folder.
std::string DefaultJournalPath() {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && home[0]) {
        base = std::string(home) + "/.local/state";
    } else {
        base = "/tmp";
    }
    return base + "/norvanta/last-rename.journal";
}

std::string EncodeJournal(const std::vector<RenamedPair>& pairs) {
    std::string out(kMagic);
    out += '\0';
    for (const RenamedPair& pair : pairs) {
        out += pair.OldPath;
        out += '\0';
        out += pair.NewPath;
        out += '\0';
    }
    return out;
}

std::optional<std::vector<RenamedPair>> DecodeJournal(const std::string& bytes) {
    if (bytes.compare(0, kMagic.size() + 1, std::string(kMagic) + '\0') != 0) return std::nullopt;
    std::vector<std::string> fields;
    size_t pos = kMagic.size() + 1;
    while (pos < bytes.size()) {
        const size_t end = bytes.find('\0', pos);
        // Each field must end in NUL, so bytes cut off inside a path are refused rather than read
        // as a shorter path.
        if (end == std::string::npos) return std::nullopt;
        fields.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    // An odd count means an old path without its new one.
    if (fields.size() % 2 != 0) return std::nullopt;
    std::vector<RenamedPair> pairs;
    for (size_t i = 0; i < fields.size(); i += 2)
        pairs.push_back({fields[i], fields[i + 1]});
    return pairs;
}

std::optional<std::string> WriteJournal(const std::string& path, const std::vector<RenamedPair>& pairs) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const IoResult result = WriteFileAtomically(path, EncodeJournal(pairs));
    if (!result) return result.Message.empty() ? "cannot write " + path : result.Message;
    return std::nullopt;
}

} // namespace norvanta
