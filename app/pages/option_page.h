// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OptionPage: what every option page does (read and apply its profile entries, reset, signal a
// change).

#include "config/profile.h"
#include "rules/rename_options.h"

#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

class QTabWidget;

namespace norvanta {

class LanguageTable;

// One tab of the option pages. It builds its controls, reads and applies the profile entries of
// the controls it holds, and says when an option changed; how its controls act on each other
// stays inside it.
class OptionPage : public QWidget {
    Q_OBJECT
public:
    // Adds the page to the page control as a tab with its component name and caption.
    OptionPage(QTabWidget* pages, const char* name, const char* caption);

    // Appends the entries of this page's profile controls (the delete page's spin edits, which
    // a profile file leaves out, included).
    void Read(Profile& profile) const;
    // Sets this page's controls from the entries naming them, in their order; others are skipped.
    void Apply(const Profile& profile);
    // Sets the controls from the reset options' profile.
    virtual void Reset(const Profile& defaults) { Apply(defaults); }
    bool Owns(std::string_view name) const { return Control(name) != nullptr; }

    // The steps of the window's creation, in this order: drop-down items and built-in entries,
    // the texts the language gives by key, the connections, the spin ranges.
    virtual void FillItems(const LanguageTable& /*language*/, const TagDescriptionList& /*tags*/,
                           bool /*pictureTool*/) {}
    virtual void SetKeyedTexts(const LanguageTable& /*language*/) {}
    virtual void ConnectLayout() {}
    virtual void SetRanges() {}

signals:
    // An option changed: the new names must be computed again.
    void changed();

protected:
    QWidget* Control(std::string_view name) const;

private:
    struct ProfileControl {
        std::string_view Name;
        ProfileKind Kind;
        QWidget* Widget;
    };
    const std::vector<ProfileControl>& Controls() const;
    // Found on first use, once the page's controls exist.
    mutable std::vector<ProfileControl> m_controls;
    mutable bool m_controlsFound = false;
};

} // namespace norvanta
