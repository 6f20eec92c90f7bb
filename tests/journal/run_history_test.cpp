// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/run_history.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

TEST(UndoMessage, CountsTheFailedFilesInTheUsersLanguage) {
    // Translates one key and returns the fallback for the others, like a partly translated
    // language.
    TextLookup english = [](std::string_view key, std::string_view fallback) {
        return key == "UndoFailed" ? std::string("Undo failed for %d file(s)") : std::string(fallback);
    };
    struct Case {
        std::string Label;
        size_t Failed;
        TextLookup Text;
        std::string Message;
    };
    // Zero failures select the success message; otherwise the count replaces %d, so 2 gives "Undo
    // failed for 2 file(s)".
    const std::vector<Case> cases = {
        {"none", 0, BuiltInText, "撤销成功"},
        {"Chinese", 2, BuiltInText, "撤销失败的文件数：2"},
        {"English", 2, english, "Undo failed for 2 file(s)"},
        // A translation without the place holder is shown as it is.
        {"no place holder", 3, [](std::string_view, std::string_view) { return std::string("failed"); },
         "failed"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the expectation below lets the loop go on.
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(UndoMessage(c.Failed, c.Text), c.Message);
    }
}

} // namespace
} // namespace norvanta
