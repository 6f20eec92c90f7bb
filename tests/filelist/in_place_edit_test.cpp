// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/in_place_edit.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

struct EditCase {
    const char* Path;
    const char* NewName;
    bool IgnoreExt;
    const char* Shown;
    const char* Typed; // nullptr: left as shown
    std::optional<std::string> Kept;
};

const EditCase kEditCases[] = {
    // Left unchanged, nothing is kept, dot-files included.
    {"/d/.hidden", ".hidden", true, ".hidden", nullptr, std::nullopt},
    {"/d/.hidden", ".hidden", false, ".hidden", nullptr, std::nullopt},
    {"/d/.config.bak", ".config.bak", true, ".config", nullptr, std::nullopt},
    {"/d/a.txt", "A.TXT", true, "A", nullptr, std::nullopt},
    {"/d/a.txt", "A.TXT", false, "A.TXT", nullptr, std::nullopt},
    {"/d/noext", "noext", true, "noext", nullptr, std::nullopt},
    // Edited: the typed name, with the file's own extension while extensions are left alone.
    {"/d/.hidden", ".hidden", true, ".hidden", ".shown", ".shown"},
    {"/d/.config.bak", ".config.bak", true, ".config", ".cfg", ".cfg.bak"},
    {"/d/a.txt", "A.TXT", true, "A", "b", "b.txt"},
    {"/d/a.txt", "A.TXT", false, "A.TXT", "b.md", "b.md"},
    // Only what the folder cannot hold is replaced: "/" here ("/d" is no Windows file system).
    {"/d/a.txt", "a.txt", true, "a", "x:y/z", "x:y／z.txt"},
    {"/d/a.txt", "a.txt", true, "a", "", ".txt"},
};

TEST(InPlaceEdit, ShowsTheNameAndKeepsOnlyWhatWasChanged) {
    for (const EditCase& c : kEditCases) {
        const std::string label = std::string(c.Path) + " -> " + (c.Typed ? c.Typed : "(unchanged)");
        const std::string shown = InPlaceEditText(c.NewName, c.IgnoreExt);
        EXPECT_EQ(shown, c.Shown) << label;
        // Feeding the shown text back stands for an edit left untouched: "A" must be taken as
        // "A.TXT" unchanged, not as a new "A.txt". A typed "b" gives "b.txt", since the extension
        // comes from Path and not from NewName.
        EXPECT_EQ(InPlaceEditedName(c.Path, c.NewName, c.IgnoreExt, c.Typed ? c.Typed : shown), c.Kept)
            << label;
    }
}

TEST(InPlaceEdit, WindowsSafeNamesReplaceAllNine) {
    EXPECT_EQ(InPlaceEditedName("/d/a.txt", "a.txt", true, "x:y/z?", true), "x：y／z？.txt");
}

} // namespace
} // namespace norvanta
