// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rename/rename_executor.h"

#include <string>
#include <vector>

namespace norvanta::test {

// A host that writes down every call, in order, as a short text.
class RecordingHost : public RenameHost {
public:
    std::vector<std::string> Calls;
    PostRenameSettings Settings;
    bool UseSettingsFile = false; // read the settings file as a real host does
    size_t ProgressCalls = 0;
    std::time_t Now = 0; // the log stamp; 0: the real time
    bool KeepsList = true;

    void ShowItemCount() override { Calls.push_back("ItemCount"); }
    void ShowStatusText(const std::string& text) override { Calls.push_back("Status:" + text); }
    void ShowProgress(size_t, size_t) override { ++ProgressCalls; }
    void SaveLastOptions() override { Calls.push_back("SaveOptions"); }
    PostRenameSettings ReadSettings() override {
        Calls.push_back("ReadSettings");
        return UseSettingsFile ? RenameHost::ReadSettings() : Settings;
    }
    void SetUndoEnabled(bool enabled) override { Calls.push_back(enabled ? "Undo:on" : "Undo:off"); }
    void StartTimer(DelayedAction action, int intervalMs) override {
        Calls.push_back(std::string(action == DelayedAction::Clear ? "Clear" : "Refresh") + ":" +
                        std::to_string(intervalMs));
    }
    void ResetRenameOption() override { Calls.push_back("ResetOptions"); }
    void UpdateListViewCount() override { Calls.push_back("Redraw"); }
    bool KeepsListAfterRun() const override { return KeepsList; }
    std::time_t LogTime() override { return Now != 0 ? Now : RenameHost::LogTime(); }
};

} // namespace norvanta::test
