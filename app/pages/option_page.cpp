// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/option_page.h"

#include "app/pages/controls.h"
#include "widgets/qt_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace norvanta {
namespace {

// Text widgets fill Text and buttons fill Checked; the other field keeps the value the caller gave
// it. QAbstractButton covers check boxes and radio buttons alike.
void ReadControl(const QWidget* widget, ProfileEntry& entry) {
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        entry.Text = ToStd(memo->toPlainText());
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        entry.Checked = button->isChecked();
    else if (auto* combo = qobject_cast<const QComboBox*>(widget))
        entry.Text = ToStd(combo->currentText());
    else if (auto* spin = qobject_cast<const QSpinBox*>(widget))
        entry.Text = ToStd(spin->cleanText());
}

void ApplyControl(QWidget* widget, const ProfileEntry& entry) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        memo->setPlainText(ToQ(entry.Text));
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        // An auto-exclusive radio button ignores setChecked(false) while it is the checked one, so
        // unchecking takes its own helper.
        if (entry.Checked)
            radio->setChecked(true);
        else
            UncheckRadio(radio);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setChecked(entry.Checked);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A fixed list can't show foreign text: if no item matches exactly, findText gives -1 and
        // the selection is cleared.
        if (combo->isEditable())
            combo->setEditText(ToQ(entry.Text));
        else
            combo->setCurrentIndex(combo->findText(ToQ(entry.Text), Qt::MatchExactly));
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // The range must be set before a profile is applied. With a range of 0 to 255, a value of
        // 300 becomes 255.
        spin->setValue(std::clamp(SpinEditValue(entry.Text), spin->minimum(), spin->maximum()));
    }
}

} // namespace

// Each page is appended as the last tab, so the order in which pages are constructed decides their
// tab indexes.
OptionPage::OptionPage(QTabWidget* pages, const char* name, const char* caption) : QWidget(pages) {
    setObjectName(QString::fromLatin1(name));
    pages->addTab(this, U(caption));
}

// The result is cached even when nothing is found, so a control created or renamed after the first
// call stays unknown. Names are kept as views, so the key lists must outlive the page.
const std::vector<OptionPage::ProfileControl>& OptionPage::Controls() const {
    if (m_controlsFound) return m_controls;
    m_controlsFound = true;
    const auto add = [this](std::string_view name, ProfileKind kind) {
        if (auto* widget = findChild<QWidget*>(ToQ(name))) m_controls.push_back({name, kind, widget});
    };
    for (const ProfileKey& key : ProfileKeys())
        add(key.Name, key.Kind);
    for (const std::string_view name : kDeleteSpinEdits)
        add(name, ProfileKind::Spin);
    return m_controls;
}

QWidget* OptionPage::Control(std::string_view name) const {
    for (const ProfileControl& control : Controls())
        if (control.Name == name) return control.Widget;
    return nullptr;
}

// Entries are appended and nothing is cleared, so several pages can add to one profile.
void OptionPage::Read(Profile& profile) const {
    for (const ProfileControl& control : Controls()) {
        ProfileEntry entry{std::string(control.Name), control.Kind, {}, false};
        ReadControl(control.Widget, entry);
        profile.Entries.push_back(std::move(entry));
    }
}

// If a name occurs twice, the later entry wins. The setters emit their normal signals.
void OptionPage::Apply(const Profile& profile) {
    for (const ProfileEntry& entry : profile.Entries)
        if (QWidget* widget = Control(entry.Name)) ApplyControl(widget, entry);
}

} // namespace norvanta
