// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/accessible_names.h"

#include "config/language.h"
#include "widgets/qt_text.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace norvanta {

namespace {

// Qt on Linux names a drop-down after the item it shows, so a reader says "After" where it should
// say what the box sets. This one gives the name the control was given, the item as its value.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        // A box without a given name falls through to the next line, so it is still announced by
        // its current item rather than by nothing.
        if (kind == QAccessible::Name && !box->accessibleName().isEmpty()) return box->accessibleName();
        if (kind == QAccessible::Name || kind == QAccessible::Value) return box->currentText();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        // The popup action is added to what the base class offers, and doAction must handle each
        // name added here, since it passes the others to the base.
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt asks with the object's class name and then with those of its base classes, so subclasses of
// QComboBox arrive here too. Null lets Qt go on to its other sources.
QAccessibleInterface* NamedControlsFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(object)) return new ComboBoxAccessible(box);
    return nullptr;
}

// Trimming comes first so that a colon followed by spaces is still found at the end, and again for
// a space before it: "Size : " becomes "Size :", then "Size ", then "Size".
QString AsName(const std::string& caption) {
    QString name = ToQ(WithoutMnemonic(caption)).trimmed();
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A)))
        name.chop(1);
    return name.trimmed();
}

} // namespace

void SetAccessibleNames(QWidget& root, const TextLookup& text, std::initializer_list<ControlName> names) {
    // The static's initializer runs once, so calling again after a language change doesn't install
    // a second factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(NamedControlsFactory);
        return true;
    }();
    (void)factoryInstalled;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // This tests one bit, so StrongFocus and WheelFocus pass as well, while ClickFocus and
        // NoFocus are skipped.
        if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
        QString name;
        // The loop doesn't stop at a match: if two entries share a component name, the later one
        // wins.
        for (const ControlName& entry : names)
            if (widget->objectName() == QLatin1String(entry.Control))
                name = AsName(text(entry.Name.Key, entry.Name.Default));
        if (name.isEmpty()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                name = AsName(ToStd(button->text().isEmpty() ? button->toolTip() : button->text()));
            else if (auto* label = qobject_cast<QLabel*>(widget))
                name = AsName(ToStd(label->text()));
        }
        // With no text found, a name set elsewhere stays as it is.
        if (name.isEmpty()) continue;
        widget->setAccessibleName(name);
        // The editor inside a drop-down or a spin box is the same control to the reader.
        QLineEdit* inner = nullptr;
        // lineEdit() is null for a drop-down that isn't editable, hence the check before use.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            inner = combo->lineEdit();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            inner = spin->findChild<QLineEdit*>();
        if (inner) inner->setAccessibleName(name);
    }
}

} // namespace norvanta
