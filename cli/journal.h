#pragma once

#include "filelist/file_list.h"

#include <optional>
#include <string>
#include <vector>

namespace norvanta {

// The record of the last command-line run, kept between runs. Paths are stored as raw bytes
// separated by NUL, the one byte no Linux path can hold, so every name survives unchanged.
std::string DefaultJournalPath();
std::string EncodeJournal(const std::vector<RenamedPair>& pairs);
std::optional<std::vector<RenamedPair>> DecodeJournal(const std::string& bytes);
// Written atomically; an error message on failure.
std::optional<std::string> WriteJournal(const std::string& path, const std::vector<RenamedPair>& pairs);

} // namespace norvanta
