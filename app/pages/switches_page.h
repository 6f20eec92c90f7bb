// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The page of the run's switches (clashes, folders, extension).

#include "app/pages/option_page.h"
#include "filelist/file_list.h"

class QCheckBox;

namespace norvanta {

class SettingsFile;

// Page "选项": the four switches the settings file keeps between runs.
class SwitchesPage : public OptionPage {
    Q_OBJECT
public:
    explicit SwitchesPage(QTabWidget* pages);

    void ConnectLayout() override;
    void LoadSettings(const SettingsFile& settings);
    void SaveSettings(SettingsFile& settings) const;

    bool IgnoreExt() const;
    FolderScanOptions ScanOptions() const;

signals:
    // The extension is ignored or not: the filter reads the names again.
    void ignoreExtChanged();
    // How folders expand to rows changed.
    void scanOptionsChanged();

private:
    QCheckBox* m_ignoreExt = nullptr;
    QCheckBox* m_includeSubDir = nullptr;
    QCheckBox* m_dirRename = nullptr;
    QCheckBox* m_sameName = nullptr;
};

} // namespace norvanta
