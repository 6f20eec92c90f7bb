// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/run_history.h"
#include "platform/file_system.h"
#include "rename/rename_executor.h"
#include "support/temp_dir.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace norvanta::test {

// A temporary folder of files whose content is their original name, so a listing shows where
// every file went.
class RenameFixture : public ::testing::Test {
protected:
    void TearDown() override {
        SetBeforeRenameHookForTesting({});
        SetAfterRenameHookForTesting({});
        SetExchangeRefusedForTesting(false, false);
    }
    // Cycles through a temporary name, as on a file system without exchanges.
    static void WithoutExchanges() { SetExchangeRefusedForTesting(true, false); }

    // Full path of a name in the current folder.
    std::string P(const std::string& name) const { return m_folder + "/" + name; }
    const std::string& Folder() const { return m_folder; }
    // Starts over in a fresh empty folder (for table rows).
    void NewFolder() { m_folder = m_dir.MakeDir("case" + std::to_string(++m_folders)); }

    std::string WriteFile(const std::string& name, const std::string& content) const {
        return m_dir.WriteFile(m_folder.substr(m_dir.Path().size() + 1) + "/" + name, content);
    }
    std::string MakeDir(const std::string& name) const {
        return m_dir.MakeDir(m_folder.substr(m_dir.Path().size() + 1) + "/" + name);
    }
    std::string MakeFile(const std::string& name) const { return WriteFile(name, name); }
    std::vector<std::string> MakeFiles(const std::vector<std::string>& names) const {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(MakeFile(name));
        return paths;
    }

    // Rows for these names (whether or not the files exist), all checked.
    std::vector<RenameRow> Rows(const std::vector<std::string>& names) const {
        std::vector<RenameRow> rows;
        for (const std::string& name : names)
            rows.push_back(RenameRow{P(name), true, std::nullopt});
        return rows;
    }

    // New names by current name; a name not in the map stays.
    static NewNameFunction Names(std::map<std::string, std::string> names) {
        return [names = std::move(names)](size_t, const std::string& path, bool) {
            std::string current = path.substr(path.rfind('/') + 1);
            auto it = names.find(current);
            return it == names.end() ? current : it->second;
        };
    }

    // The journal folder of the runs, beside the case folders.
    const std::string& Journals() {
        if (m_journalFolder.empty()) {
            Result<std::string> folder = PrivateFolder(m_dir / "journals");
            if (!folder) throw std::runtime_error(folder.error().Message);
            m_journalFolder = *folder;
        }
        return m_journalFolder;
    }
    // A fresh journal for a run over `rows` rows of the current folder.
    RunJournal& RunJournalFor(size_t rows) {
        Result<RunJournal> journal = StartRunJournal(Journals(), RunKind::Rename, 0, rows, Folder() + "/");
        if (!journal) throw std::runtime_error(journal.error().Message);
        return m_runJournals.emplace_back(std::move(*journal));
    }
    // A run as the front ends make it: planned, journalled, then carried out.
    RenameRunResult RunRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                              bool resolveClashes, const TextLookup& text = BuiltInText,
                              const ProgressFunction& progress = {}, const std::string& invalidRegex = {}) {
        RenameRunResult run = norvanta::RunRename(rows, newName, resolveClashes, RunJournalFor(rows.size()),
                                                  text, progress, invalidRegex);
        m_runJournals.back().Close();
        return run;
    }
    RenameRunResult Run(const std::vector<std::string>& names, std::map<std::string, std::string> newNames,
                        bool resolveClashes = true) {
        return RunRename(Rows(names), Names(std::move(newNames)), resolveClashes);
    }

    // Name -> content of every entry in the folder (folders show as "<dir>").
    std::map<std::string, std::string> Listing() const {
        std::map<std::string, std::string> listing;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            std::string name = entry.path().filename().string();
            listing[name] = entry.is_directory() ? "<dir>" : ReadWholeFile(entry.path().string());
        }
        return listing;
    }

    TempDir m_dir;
    std::string m_journalFolder;
    std::deque<RunJournal> m_runJournals;
    int m_folders = 0;
    std::string m_folder = m_dir.MakeDir("case0");
};

} // namespace norvanta::test
