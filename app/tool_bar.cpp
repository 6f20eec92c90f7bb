// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tool_bar.h"

#include "app/pages/controls.h"
#include "app/tool_icons.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <optional>

namespace norvanta {
namespace {

// Builds the bar's buttons from a list of commands and sizes them from a table keyed by the stored
// size, 1 to 3. The constructor applies no stored choice, so LoadSettings has to follow it. The
// menu handlers write the new choice to the settings file first and then hand it to
// ToolBarSetSize, which sets the geometry of the bar and its buttons. LastToolButtonSetPos reads
// the size back from the file and measures the pin, so it belongs after both the write and the
// resize.
struct ToolBarSize {
    int BarHeight, ButtonHeight, ButtonWidth, Icon, Margin;
};
// A size outside 1 to 3 gives no entry: ToolBarSetSize then keeps the current dimensions and
// LastToolButtonSetPos does nothing. Size 2, for example, means a bar 33 high, buttons 38 wide and
// 30 high, and icons of 24.
std::optional<ToolBarSize> SizeTable(int size) {
    switch (size) {
    case 1:
        return ToolBarSize{25, 22, 27, 16, 32};
    case 2:
        return ToolBarSize{33, 30, 38, 24, 45};
    case 3:
        return ToolBarSize{41, 39, 44, 32, 50};
    default:
        return std::nullopt;
    }
}

} // namespace

ToolBar::ToolBar(QWidget* window, std::string settingsPath, const std::vector<Command>& commands)
    : QFrame(window), m_settingsPath(std::move(settingsPath)) {
    setObjectName(QStringLiteral("ToolBar1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    for (const Command& command : commands) {
        auto* button = Named<QToolButton>(this, command.Name);
        button->setText(U(command.Caption));
        SetToolIcon(button, command.Picture);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The connection holds its own copy of Run, so the command list need not outlive the
        // constructor.
        connect(button, &QToolButton::clicked, this, command.Run);
        layout->addWidget(button);
        m_toolButtons.push_back(button);
    }
    // Kept out of m_toolButtons, since ToolBarSetSize would give it a fixed width and it could no
    // longer stretch.
    m_toolSeparator = Named<QWidget>(this, "ToolButton1");
    m_toolSeparator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolSeparator->setMinimumWidth(0);
    layout->addWidget(m_toolSeparator, 1);
    m_buttonSetTop = Named<QToolButton>(this, "ToolButtonSetTop");
    SetToolIcon(m_buttonSetTop, 0);
    m_buttonSetTop->setCheckable(true);
    m_buttonSetTop->setAutoRaise(true);
    m_buttonSetTop->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_buttonSetTop);
    // The pin goes in last, and its presence means m_toolButtons has a front() even when the
    // command list is empty.
    m_toolButtons.push_back(m_buttonSetTop);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ToolBar::ToolBar1ContextPopup);
    m_toolBarMenu = new QMenu(this);
    m_toolBarMenu->setObjectName(QStringLiteral("PopupMenuToolBar"));
    const std::pair<const char*, const char*> sizes[] = {{"MenuItemSmallIcon", "小按钮(&S)"},
                                                         {"MenuItemMidIcon", "中按钮(&M)"},
                                                         {"MenuItemLargeIcon", "大按钮(&L)"}};
    // The order matters: an item's place in m_sizeItems plus one is the size that gets stored.
    for (const auto& [name, caption] : sizes) {
        auto* action = m_toolBarMenu->addAction(U(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        // Qt emits triggered on a user's click but not on setChecked, so the handlers can change
        // marks without calling themselves.
        connect(action, &QAction::triggered, this, [this, action] { MenuItemSetIconSize(action); });
        m_sizeItems.push_back(action);
    }
    m_showTextItem = m_toolBarMenu->addAction(U("显示文本(&T)"));
    m_showTextItem->setObjectName(QStringLiteral("MenuItemShowText"));
    m_showTextItem->setCheckable(true);
    // The handler reads the mark as it was before the click, so the toggle is undone first.
    connect(m_showTextItem, &QAction::triggered, this, [this](bool checked) {
        // An unticked item arrives here ticked, with checked true. It goes back to unticked, and
        // MenuItemShowTextClick then reads false and stores true.
        m_showTextItem->setChecked(!checked);
        MenuItemShowTextClick();
    });
}

// Null when no button has that name; SetKeyedTexts relies on this to skip commands the bar was not
// given.
QToolButton* ToolBar::Button(const char* name) const {
    return findChild<QToolButton*>(QString::fromLatin1(name));
}

void ToolBar::LoadSettings(const SettingsFile& settings) {
    const int iconSize = settings.Read(settings::kIconSize);
    const bool showText = settings.Read(settings::kShowText);
    // Setting the marks runs no handler, so loading writes nothing back. A stored size of 2 ticks
    // the second item; one outside 1 to 3 leaves all three unticked.
    m_showTextItem->setChecked(showText);
    for (int i = 0; i < 3; ++i)
        m_sizeItems[static_cast<size_t>(i)]->setChecked(iconSize == i + 1);
    ToolBarSetSize(iconSize, showText);
}

void ToolBar::SetKeyedTexts(const LanguageTable& language) {
    m_buttonSetTop->setToolTip(ToQ(language.Lookup(texts::kSetWindowTop)));
    const std::pair<const char*, TextKey> hints[] = {
        {"ToolButtonAddFile", texts::kAddFile},         {"ToolButtonAddFileFromDir", texts::kAddFolder},
        {"ToolButtonImport", texts::kMenuItemFromTxt},  {"ToolButtonCopy", texts::kCopyName},
        {"ToolButtonClearList", texts::kClearListHint}, {"ToolButtonReset", texts::kResetOptions},
        {"ToolButtonRefresh", texts::kRefresh},         {"ToolButtonCancelRename", texts::kCancelRename},
        {"ToolButtonRename", texts::kToolButtonRename},
    };
    for (const auto& [name, key] : hints)
        if (QToolButton* button = Button(name)) button->setToolTip(ToQ(language.Lookup(key)));
}

// Showing captions adds 16 pixels to the heights in the table: size 1 gives a bar of 25 without
// them and 41 with them, and buttons of 22 or 38.
void ToolBar::ToolBarSetSize(int size, bool showText) {
    const auto table = SizeTable(size);
    // The live geometry serves only when the size is unknown and no earlier call has fixed the
    // bar's height.
    int barHeight = height();
    int buttonHeight = m_toolButtons.front()->height();
    int buttonWidth = m_toolButtons.front()->width();
    if (table) {
        barHeight = table->BarHeight;
        buttonHeight = table->ButtonHeight;
        buttonWidth = table->ButtonWidth;
        for (QToolButton* button : m_toolButtons)
            button->setIconSize(QSize(table->Icon, table->Icon));
    } else if (minimumHeight() == maximumHeight()) {
        // Keep the current size: undo the caption room added last time.
        barHeight = minimumHeight();
        buttonHeight = m_toolButtons.front()->minimumHeight();
        if (m_toolButtons.front()->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
            barHeight -= 16;
            buttonHeight -= 16;
        }
    }
    // The pin and the refresh button stay without captions, yet they get the extra height too, so
    // the whole row keeps one height.
    for (QToolButton* button : m_toolButtons) {
        const bool hasCaption = showText && button != m_buttonSetTop &&
                                button->objectName() != QStringLiteral("ToolButtonRefresh");
        button->setToolButtonStyle(showText
                                       ? (hasCaption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly)
                                       : Qt::ToolButtonIconOnly);
        // A caption wider than the button widens it, as the captions need the room.
        int width = buttonWidth;
        // With 8 pixels to spare, a caption 40 pixels wide makes a button of 48, where size 1
        // alone would give 27.
        if (hasCaption) width = std::max(width, button->fontMetrics().horizontalAdvance(button->text()) + 8);
        button->setFixedSize(width, buttonHeight + (showText ? 16 : 0));
    }
    setFixedHeight(barHeight + (showText ? 16 : 0));
    update();
}

void ToolBar::LastToolButtonSetPos(int /*windowWidth*/) {
    const int size = SettingsFile(m_settingsPath).Read(settings::kIconSize);
    const auto table = SizeTable(size);
    if (!table) return;
    // The pin keeps its distance from the window's right edge through the bar's right margin;
    // the separator takes all the room between, so the other buttons stay packed at the left.
    QMargins margins = layout()->contentsMargins();
    // The pin must already have its new width. At size 2 that is 45 - 38 = 7 pixels of margin; the
    // floor of 2 matches the margin set in the constructor.
    margins.setRight(std::max(2, table->Margin - m_buttonSetTop->width()));
    layout()->setContentsMargins(margins);
}

void ToolBar::MenuItemSetIconSize(QAction* item) {
    // This clears the clicked item as well; ToolBar1ContextPopup ticks the stored size again
    // before the menu next shows.
    for (QAction* sizeItem : m_sizeItems)
        sizeItem->setChecked(false);
    int size = 1;
    for (size_t i = 0; i < m_sizeItems.size(); ++i)
        if (m_sizeItems[i] == item) size = static_cast<int>(i) + 1;
    {
        // Written out before the calls below, which read the settings again through objects of
        // their own.
        SettingsFile settings(m_settingsPath);
        settings.Write(settings::kIconSize, size);
        settings.Flush();
    }
    ToolBarSetSize(size, SettingsFile(m_settingsPath).Read(settings::kShowText));
    if (QWidget* w = window()) LastToolButtonSetPos(w->width());
}

void ToolBar::MenuItemShowTextClick() {
    // Expects the mark from before the click and stores its opposite.
    const bool value = !m_showTextItem->isChecked();
    int size = 2;
    {
        SettingsFile settings(m_settingsPath);
        settings.Write(settings::kShowText, value);
        settings.Flush();
        size = settings.Read(settings::kIconSize);
    }
    // For sizes 1 to 3 the pin's width does not depend on the captions, so the right margin can
    // stay as it is.
    ToolBarSetSize(size, value);
    m_showTextItem->setChecked(value);
}

void ToolBar::ToolBar1ContextPopup(const QPoint& pos) {
    SettingsFile settings(m_settingsPath);
    const int size = settings.Read(settings::kIconSize);
    m_showTextItem->setChecked(settings.Read(settings::kShowText));
    // Only adds a tick; the old one was cleared in MenuItemSetIconSize.
    if (size >= 1 && size <= 3) m_sizeItems[static_cast<size_t>(size - 1)]->setChecked(true);
    m_toolBarMenu->popup(mapToGlobal(pos) + QPoint(10, 5));
}

} // namespace norvanta
