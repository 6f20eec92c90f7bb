/*
 * Builds the pages' widgets with a shared look: each helper creates its control through Named,
 * which sets parent and object name, and then adds caption, limits or style. The parent owns the
 * result, so callers keep plain pointers.
 */
#include "app/pages/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

QComboBox* NamedCombo(QWidget* parent, const char* name, bool editable, int maxLength) {
    auto* box = Named<QComboBox>(parent, name);
    box->setEditable(editable);
    // A combo box has a line edit only while it is editable, so the length limit must stay inside
    // this branch. NoInsert keeps Enter from adding the typed text to the list.
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(maxLength);
        box->setCompleter(nullptr);
    }
    // The width follows a minimum of 10 characters instead of the longest item, so long entries
    // cannot stretch the page.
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

void MakeLinkLabel(QLabel* label) {
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #2a6fdb;"));
}

void UncheckRadio(QRadioButton* radio) {
    if (!radio->isChecked()) return;
    // While auto-exclusive is on, Qt refuses to uncheck the group's checked button, so it is
    // lifted for this one call and then restored.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

} // namespace norvanta
