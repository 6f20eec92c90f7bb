// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ReplaceMeta: the template tags (counters, dates, folder names, random text) expanded in a text.

#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace norvanta {

// Expands every tag of the template-tag table in `text` for the row with this path and index;
// clock, file times and picture data come from `context`. `slot` names the option the text
// comes from, for the row's random text (<r>).
std::string ReplaceMeta(const RenameOptions& options, const std::string& text, const std::string& path,
                        int64_t index, const NameContext& context, std::string_view slot = "text");

// A counter text: width, step or start of 0 take the serial page's value; a start of -1 means 0.
std::string GetSerialNumberByIndex(const RenameOptions& options, int64_t index, int64_t width, int64_t step,
                                   int64_t start);

} // namespace norvanta
