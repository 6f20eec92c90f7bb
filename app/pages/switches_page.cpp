// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/switches_page.h"

#include "app/pages/controls.h"
#include "config/settings_file.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace norvanta {

SwitchesPage::SwitchesPage(QTabWidget* pages) : OptionPage(pages, "TabSheet8", "选项") {
    auto* v = new QVBoxLayout(this);
    m_ignoreExt = NamedCheck(this, "CheckBoxLgnoreExt", "忽略扩展名");
    m_includeSubDir = NamedCheck(this, "CheckBoxIncludeSubDir", "包含子文件夹");
    m_dirRename = NamedCheck(this, "CheckBoxDirRename", "文件夹改名");
    m_sameName = NamedCheck(this, "CheckBoxSameName", "解决同名冲突");
    for (QCheckBox* box : {m_ignoreExt, m_includeSubDir, m_dirRename, m_sameName})
        v->addWidget(box);
    v->addStretch(1);
    m_ignoreExt->setChecked(true);
}

void SwitchesPage::ConnectLayout() {
    connect(m_ignoreExt, &QCheckBox::toggled, this, &SwitchesPage::ignoreExtChanged);
    connect(m_includeSubDir, &QCheckBox::toggled, this, &SwitchesPage::scanOptionsChanged);
    connect(m_dirRename, &QCheckBox::toggled, this, &SwitchesPage::scanOptionsChanged);
    // Whether clashes are numbered decides the names the list shows.
    connect(m_sameName, &QCheckBox::toggled, this, &OptionPage::changed);
}

void SwitchesPage::LoadSettings(const SettingsFile& settings) {
    // setChecked emits toggled only when the state differs, so a load after ConnectLayout reports
    // just the switches that change.
    m_ignoreExt->setChecked(settings.Read(settings::kIgnoreExt));
    m_includeSubDir->setChecked(settings.Read(settings::kIncludeSubDir));
    m_dirRename->setChecked(settings.Read(settings::kDirRename));
    m_sameName->setChecked(settings.Read(settings::kSameName));
}

void SwitchesPage::SaveSettings(SettingsFile& settings) const {
    settings.Write(settings::kIgnoreExt, m_ignoreExt->isChecked());
    settings.Write(settings::kIncludeSubDir, m_includeSubDir->isChecked());
    settings.Write(settings::kDirRename, m_dirRename->isChecked());
    settings.Write(settings::kSameName, m_sameName->isChecked());
}

bool SwitchesPage::IgnoreExt() const {
    return m_ignoreExt->isChecked();
}

FolderScanOptions SwitchesPage::ScanOptions() const {
    return norvanta::ScanOptions(m_includeSubDir->isChecked(), m_dirRename->isChecked());
}

} // namespace norvanta
