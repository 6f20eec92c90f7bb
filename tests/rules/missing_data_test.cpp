// SPDX-License-Identifier: GPL-3.0-or-later
// Tags a file has no data for, and <artist> of pictures, on files made here with exiftool.
#include "filelist/file_list.h"
#include "rules/metadata_tags.h"
#include "rules/new_name.h"
#include "rules/replace_meta.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace norvanta {
namespace {

std::string FixturePath(const std::string& name) {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + name;
}

class MissingData : public ::testing::Test {
protected:
    void SetUp() override {
        m_context.PictureToolPresent = [] { return false; };
        ClearMediaMetadataCache();
    }
    // A picture without metadata under `as`, then given the exiftool assignments.
    std::string Picture(const std::string& as, const std::vector<std::string>& assignments) {
        const std::string path = m_dir / as;
        std::filesystem::copy_file(FixturePath("bare.jpeg"), path);
        if (!assignments.empty()) {
            std::vector<std::string> arguments = {"exiftool", "-q", "-overwrite_original"};
            arguments.insert(arguments.end(), assignments.begin(), assignments.end());
            arguments.push_back(path);
            EXPECT_EQ(test::RunTool(arguments), 0) << "exiftool on " << as;
        }
        return Dated(path, 2023);
    }
    static std::string Dated(const std::string& path, int year) {
        FileTimes times;
        times.Accessed = times.Modified = EncodeDateTime(year, 2, 3, 4, 5, 6);
        EXPECT_TRUE(WriteFileTimes(path, times).has_value());
        return path;
    }
    std::string NewName(const std::string& path) {
        return GetNewFileName(m_options, path, 0, true, m_context);
    }
    test::TempDir m_dir;
    RenameOptions m_options;
    NameContext m_context;
};

TEST_F(MissingData, ArtistOfAPictureComesFromItsExifOrXmp) {
    const std::string exif = Picture("Фото.jpeg", {"-EXIF:Artist=Анна Каренина"});
    const std::string xmp = Picture("写真.jpeg", {"-XMP-dc:Creator=山田太郎"});
    const std::string both = Picture("Φωτογραφία.jpeg", {"-EXIF:Artist=Νίκος", "-XMP-dc:Creator=Other"});
    const std::string none = Picture("bare.jpeg", {});
    const std::string song = m_dir / "song.flac";
    std::filesystem::copy_file(FixturePath("tagged.flac"), song);
    const std::pair<const std::string*, const char*> cases[] = {
        {&exif, "Анна Каренина"},
        {&xmp, "山田太郎"},
        {&both, "Νίκος"}, // the Exif field the camera writes goes first
        {&none, "-"},
        {&song, "Miles Example"},
    };
    m_options.MissingText = "-";
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ReplaceMeta(m_options, "<artist>", *path, 0, m_context), expected) << *path;
}

TEST_F(MissingData, ATagWithoutDataGivesTheMissingTextNeverTheName) {
    // Not a picture, whatever its name says.
    const std::string fake = Dated(m_dir.WriteFile("Holiday Photo 2023.png", "text"), 2023);
    const std::string greek = Dated(m_dir.WriteFile("Ημερολόγιο.txt", "text"), 2024);
    const std::string nfd = Dated(m_dir.WriteFile("Cafe\xCC\x81.txt", "text"), 2022); // "é" decomposed
    const std::string bare = Picture("bare.jpeg", {});
    struct Case {
        const char* Template;
        const char* Missing;
        const std::string* Path;
        const char* Expected;
    };
    const Case cases[] = {
        {"<pdate>_<name>", "", &fake, "_Holiday Photo 2023.png"},
        {"<pdate>_<name>", "undated", &fake, "undated_Holiday Photo 2023.png"},
        {"<ptime>|<w>x<h>", "none", &fake, "none|nonexnone.png"},
        {"<pdate:%Y>-<camera>-<album>", "x", &greek, "x-x-x.txt"},
        {"<mdate:%Y>-<artist>_<name>", "", &nfd, "2022-_Cafe\xCC\x81.txt"},
        // A picture without a date taken is named by its modification date; its camera is missing
        {"<pdate>_<camera>", "none", &bare, "2023-02-03_none.jpeg"},
        // Nothing at all leaves the name as it is rather than a name of the extension alone
        {"<pdate><camera>", "", &fake, "Holiday Photo 2023.png"},
        // The missing text is written as it stands, not read as tags
        {"<album>", "<name>", &greek, "<name>.txt"},
    };
    for (const Case& c : cases) {
        m_options.Template = c.Template;
        m_options.MissingText = c.Missing;
        EXPECT_EQ(NewName(*c.Path), c.Expected) << c.Template << " with \"" << c.Missing << "\"";
    }
}

TEST_F(MissingData, TheDateSortTakesTheDateTheNameUses) {
    FileListModel model;
    const std::string taken = Picture("a.jpeg", {"-DateTimeOriginal=2024:07:01 09:15:30"});
    const std::string early = Dated(Picture("b.jpeg", {}), 2021); // no date taken: its modification date
    const std::string late = Dated(Picture("c.jpeg", {}), 2025);
    const std::string text = Dated(m_dir.WriteFile("d.txt", "text"), 2022); // no picture: no date
    for (const std::string* path : {&late, &taken, &text, &early})
        model.AddFileToList(*path);
    model.SortRows(ColumnKind::DateTaken, true);
    std::vector<std::string> names;
    for (size_t row = 0; row < model.RowCount(); ++row)
        names.push_back(model.CellText(row, ColumnKind::FileName));
    EXPECT_EQ(names, (std::vector<std::string>{"d.txt", "b.jpeg", "a.jpeg", "c.jpeg"}));
}

} // namespace
} // namespace norvanta
