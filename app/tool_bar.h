// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool bar.

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace norvanta {

class LanguageTable;
class SettingsFile;

// The tool bar (ToolBar1): the command buttons, the window-on-top pin at the right end, and the
// menu that sizes the buttons and switches their captions; both choices live in the settings.
class ToolBar : public QFrame {
    Q_OBJECT
public:
    struct Command {
        const char* Name;
        const char* Caption;
        int Picture;
        std::function<void()> Run;
    };

    ToolBar(QWidget* window, std::string settingsPath, const std::vector<Command>& commands);

    QToolButton* SetTopButton() const { return m_buttonSetTop; }
    QToolButton* Button(const char* name) const;
    // The stored size and caption switch.
    void LoadSettings(const SettingsFile& settings);
    // The buttons' hints in the language shown.
    void SetKeyedTexts(const LanguageTable& language);
    void ToolBarSetSize(int size, bool showText);
    // Keeps the pin at the right end of a window this wide.
    void LastToolButtonSetPos(int windowWidth);

public slots:
    void MenuItemSetIconSize(QAction* item);
    void MenuItemShowTextClick();
    void ToolBar1ContextPopup(const QPoint& pos);

private:
    std::string m_settingsPath;
    std::vector<QToolButton*> m_toolButtons;
    QWidget* m_toolSeparator = nullptr;
    QToolButton* m_buttonSetTop = nullptr;
    QMenu* m_toolBarMenu = nullptr;
    std::vector<QAction*> m_sizeItems;
    QAction* m_showTextItem = nullptr;
};

} // namespace norvanta
