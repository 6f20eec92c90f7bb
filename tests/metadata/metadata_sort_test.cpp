#include "filelist/file_list.h"
#include "metadata/media_metadata.h"

#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace norvanta {
namespace {

std::string FixturePath(const std::string& name) {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + name;
}

class MetadataColumns : public ::testing::Test {
protected:
    std::string Add(const std::string& fixture, const std::string& as) {
        const std::string path = m_dir / as;
        if (fixture.empty())
            m_dir.WriteFile(as, "no metadata");
        else
            std::filesystem::copy_file(FixturePath(fixture), path);
        m_model.AddFileToList(path);
        return path;
    }
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (size_t row = 0; row < m_model.RowCount(); ++row)
            names.push_back(m_model.CellText(row, ColumnKind::FileName));
        return names;
    }
    test::TempDir m_dir;
    FileListModel m_model;
};

TEST_F(MetadataColumns, CellsShowTheFilesOwnValues) {
    Add("camera.jpeg", "a.jpg");
    Add("tagged.flac", "b.flac");
    Add("", "c.txt");
    const std::tuple<ColumnKind, const char*, const char*, const char*> cases[] = {
        {ColumnKind::DateTaken, "2024-07-01 09:15:30", "", ""},
        {ColumnKind::Camera, "Canon EOS R5", "", ""},
        {ColumnKind::Artist, "", "Miles Example", ""},
        {ColumnKind::Album, "", "Kind of Test", ""},
        {ColumnKind::Track, "", "3", ""},
        {ColumnKind::Duration, "", "2:05", ""},
    };
    for (const auto& [kind, picture, audio, other] : cases) {
        EXPECT_EQ(m_model.CellText(0, kind), picture);
        EXPECT_EQ(m_model.CellText(1, kind), audio);
        EXPECT_EQ(m_model.CellText(2, kind), other);
    }
}

TEST_F(MetadataColumns, SortByDateTakenPutsThePicturesInTheOrderTheyWereTaken) {
    // Added in an order that is neither the date order nor the name order.
    Add("dated.webp", "PXL_4.webp");  // 2024-07-04
    Add("camera.jpeg", "PXL_9.jpeg"); // 2024-07-01
    Add("dated.avif", "PXL_1.avif");  // 2024-07-05
    Add("", "notes.txt");             // no date: first when ascending
    Add("dated.png", "PXL_7.png");    // 2024-07-02
    Add("dated.tif", "PXL_2.tif");    // 2024-07-03
    m_model.SortRows(ColumnKind::DateTaken, true);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"notes.txt", "PXL_9.jpeg", "PXL_7.png", "PXL_2.tif",
                                                     "PXL_4.webp", "PXL_1.avif"}));
    m_model.SortRows(ColumnKind::DateTaken, false);
    EXPECT_EQ(FileNames().front(), "PXL_1.avif");
    EXPECT_EQ(FileNames().back(), "notes.txt");
}

} // namespace
} // namespace norvanta
