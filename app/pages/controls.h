// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers that build the option pages' controls with their object names.

#include "widgets/qt_text.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace norvanta {

// The design's controls: each carries its component name, by which the language files and the
// tests find it, and its built-in caption.

template <typename T> T* Named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const char* caption);
QRadioButton* NamedRadio(QWidget* parent, const char* name, const char* caption);
QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* caption);
QComboBox* NamedCombo(QWidget* parent, const char* name, bool editable, int maxLength = 255);
QSpinBox* NamedSpin(QWidget* parent, const char* name);
QPlainTextEdit* NamedMemo(QWidget* parent, const char* name);
// A "?" label whose tool tip or hover window explains its page.
QLabel* HintLabel(QWidget* parent, const char* name, const char* caption);
// A label that acts as a link: it takes the focus from Tab and runs `activated` on a click,
// Enter or Space.
void MakeLinkLabel(QLabel* label, std::function<void()> activated);

// An exclusive radio button cannot be unchecked directly.
void UncheckRadio(QRadioButton* radio);

} // namespace norvanta
