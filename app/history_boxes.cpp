// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_boxes.h"

#include "config/input_history.h"
#include "config/settings_file.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace norvanta {

// m_boxes runs parallel to HistoryBoxNames: a name without a control leaves a null at its index,
// and the other methods skip it.
HistoryBoxes::HistoryBoxes(QWidget* window) : QObject(window) {
    for (std::string_view name : HistoryBoxNames())
        m_boxes.push_back(window->findChild<QComboBox*>(ToQ(name)));
}

void HistoryBoxes::Load(const SettingsFile& settings) {
    const std::vector<std::string_view>& names = HistoryBoxNames();
    for (const HistoryBox& box : LoadInputHistory(settings)) {
        // The position of the name is also the index of the box. Entries with an unknown name are
        // passed over.
        const auto found = std::find(names.begin(), names.end(), box.Name);
        QComboBox* combo =
            found == names.end() ? nullptr : m_boxes[static_cast<size_t>(found - names.begin())];
        if (!combo) continue;
        for (const auto& item : box.Items)
            combo->addItem(ToQ(item));
    }
}

void HistoryBoxes::Save(SettingsFile& settings, int recordsCount, bool pictureTool) const {
    std::vector<HistoryBox> boxes;
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const QComboBox* combo = m_boxes[i];
        if (!combo) continue;
        HistoryBox box{std::string(HistoryBoxNames()[i]), {}};
        for (int item = 0; item < combo->count(); ++item)
            box.Items.push_back(ToStd(combo->itemText(item)));
        boxes.push_back(std::move(box));
    }
    SaveInputHistory(settings, boxes, recordsCount, pictureTool);
}

void HistoryBoxes::Connect() {
    for (QComboBox* combo : m_boxes) {
        if (!combo) continue;
        combo->installEventFilter(this);
        // In an editable box the typing happens in the inner line edit, which gets its own focus
        // and key events.
        if (combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
    }
}

bool HistoryBoxes::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QComboBox*>(watched);
    // An event from the line edit is traced back to the combo box that is its parent.
    if (!box && watched->parent()) box = qobject_cast<QComboBox*>(watched->parent());
    if (!box) return false;
    if (event->type() == QEvent::FocusOut) {
        // The preset list keeps only what "添加到→" puts into it.
        if (box->objectName() != QStringLiteral("ComboBoxTemplate") &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            AddComboboxItem(box);
    } else if (event->type() == QEvent::KeyPress) {
        // Returning true swallows the key, so the line edit does not delete a character as well.
        if (DeleteComboboxItem(box, static_cast<QKeyEvent*>(event))) return true;
    }
    return false;
}

void HistoryBoxes::AddComboboxItem(QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(ToStd(box->itemText(i)));
    // The qualifier is needed, since the member of the same name hides the free function. It
    // updates items in place; a negative result means there is nothing to change.
    const int chosen = norvanta::AddComboboxItem(items, ToStd(box->currentText()));
    if (chosen < 0) return;
    // Keeps the box's listeners from taking the clearing and refilling for choices by the user.
    QSignalBlocker block(box);
    box->clear();
    for (const auto& item : items)
        box->addItem(ToQ(item));
    box->setCurrentIndex(chosen);
}

bool HistoryBoxes::DeleteComboboxItem(QComboBox* box, QKeyEvent* key) {
    if (key->key() != Qt::Key_Delete || !(key->modifiers() & Qt::AltModifier)) return false;
    const int chosen = box->currentIndex();
    if (chosen < 0) return false;
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(ToStd(box->itemText(i)));
    // Works out the next choice from a copy of the list, before the entry leaves the box.
    const int next = norvanta::DeleteComboboxItem(items, chosen);
    box->removeItem(chosen);
    box->setCurrentIndex(next);
    // No entry is chosen any more, so the deleted text must not linger in the edit field, where
    // leaving the box would store it again.
    if (next < 0 && box->isEditable()) box->setEditText(QString());
    return true;
}

} // namespace norvanta
