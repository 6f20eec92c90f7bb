// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace norvanta {

QLabel* NamedLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = Named<QLabel>(parent, name);
    label->setText(U(caption));
    return label;
}

QRadioButton* NamedRadio(QWidget* parent, const char* name, const char* caption) {
    auto* radio = Named<QRadioButton>(parent, name);
    radio->setText(U(caption));
    return radio;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* caption) {
    auto* box = Named<QCheckBox>(parent, name);
    box->setText(U(caption));
    return box;
}

// maxLength counts only for an editable box: a fixed one has no line edit, and lineEdit() gives
// null there.
QComboBox* NamedCombo(QWidget* parent, const char* name, bool editable, int maxLength) {
    auto* box = Named<QComboBox>(parent, name);
    box->setEditable(editable);
    if (editable) {
        // Enter would otherwise add the typed text to the list as a new item.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(maxLength);
        // Qt gives an editable box a completer that fills in matching items while typing; it comes
        // with setEditable, so it can be removed only after that.
        box->setCompleter(nullptr);
    }
    // The width hint follows the 10 characters set below, not the longest item, so a long entry
    // does not widen the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->setMaxVisibleItems(24);
    return box;
}

QSpinBox* NamedSpin(QWidget* parent, const char* name) {
    auto* spin = Named<QSpinBox>(parent, name);
    spin->setMinimumWidth(70);
    return spin;
}

QPlainTextEdit* NamedMemo(QWidget* parent, const char* name) {
    auto* memo = Named<QPlainTextEdit>(parent, name);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setTabChangesFocus(true);
    return memo;
}

QLabel* HintLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = NamedLabel(parent, name, caption);
    label->setCursor(Qt::WhatsThisCursor);
    label->setStyleSheet(QStringLiteral("color: #2a6fdb; font-weight: bold;"));
    return label;
}

namespace {

class LinkActivator : public QObject {
public:
    LinkActivator(QLabel* label, std::function<void()> activated)
        : QObject(label), m_activated(std::move(activated)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_activated();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return is the main key and Enter the keypad's. The press is used up here, so it does
            // not go on to a parent, where it could trigger a dialog's default button.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                m_activated();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_activated;
};

} // namespace

void MakeLinkLabel(QLabel* label, std::function<void()> activated) {
    label->setCursor(Qt::PointingHandCursor);
    // A label takes no focus by itself, and without focus the key presses would not reach the
    // filter.
    label->setFocusPolicy(Qt::StrongFocus);
    label->setTextFormat(Qt::PlainText);
    // The frame is there unfocused too, so the focus moves nothing.
    label->setStyleSheet(QStringLiteral("QLabel { color: #2a6fdb; text-decoration: underline;"
                                        " border: 1px solid transparent; }"
                                        " QLabel:focus { border: 1px dotted #2a6fdb; }"));
    // The label owns the filter. Each call adds one more, so a second call on a label would run
    // both callbacks on a click.
    label->installEventFilter(new LinkActivator(label, std::move(activated)));
}

void UncheckRadio(QRadioButton* radio) {
    if (!radio->isChecked()) return;
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group. With the
    // property off for a moment it goes through, the group is left with none checked, and
    // exclusiveness is back for the next click.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

} // namespace norvanta
