#include "filelist/file_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Records what the view was told.
struct RecordingListener : FileListListener {
    std::vector<std::string> Calls;
    size_t LastCount = 0;
    size_t LastChecked = 0;
    DelayedAction LastAction = DelayedAction::None;
    int LastInterval = 0;
    void ListViewCountChanged(size_t rowCount) override {
        Calls.push_back("count");
        LastCount = rowCount;
    }
    void ListViewRepaint() override { Calls.push_back("repaint"); }
    void StatusBarRowCount(size_t rowCount) override {
        Calls.push_back("status");
        LastCount = rowCount;
    }
    void StatusBarCheckedCount(size_t rowCount, size_t checked) override {
        Calls.push_back("status2");
        LastCount = rowCount;
        LastChecked = checked;
    }
    void StatusBarFilteredCount(size_t rowCount) override {
        Calls.push_back("filtered");
        LastCount = rowCount;
    }
    void TextModeRefresh() override { Calls.push_back("memo"); }
    void TextModeClear() override { Calls.push_back("memo-clear"); }
    void DelayedActionRequested(DelayedAction action, int intervalMs) override {
        LastAction = action;
        LastInterval = intervalMs;
    }
};

class FileListModelTest : public ::testing::Test {
protected:
    FileListModelTest() { model.SetListener(&listener); }
    void AddAll(std::initializer_list<std::string> paths) {
        for (const std::string& p : paths)
            model.AddFileToList(p);
        model.FinishAdding();
    }
    FileListModel model;
    RecordingListener listener;
};

TEST_F(FileListModelTest, AddingKeepsOrderAndSkipsExactDuplicatesOnly) {
    EXPECT_TRUE(model.AddFileToList("/a/X.txt"));
    EXPECT_TRUE(model.AddFileToList("/a/x.txt"));
    EXPECT_FALSE(model.AddFileToList("/a/X.txt"));
    EXPECT_TRUE(model.AddFileToList("/a/\xff.txt"));
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{"/a/X.txt", "/a/x.txt", "/a/\xff.txt"}));
    EXPECT_EQ(model.AllFileList(), model.FileList());
    EXPECT_EQ(model.Status(2), "");
    EXPECT_FALSE(model.IsChecked(0)) << "AddFileToList alone does not check";
    model.FinishAdding();
    EXPECT_EQ(model.CheckedCount(), 3u);
    EXPECT_EQ(listener.Calls, (std::vector<std::string>{"count", "memo", "status"}));
    EXPECT_FALSE(model.IsChecked(3)) << "beyond the end is unchecked";
    EXPECT_EQ(model.Status(7), "");
}

} // namespace
} // namespace norvanta
