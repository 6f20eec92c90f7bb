// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/about_window.h"

#include "base/version.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace norvanta {

namespace {

// Lays out labels in a grid sized to its texts, two of them links that react to a left click,
// Enter or Space. The event filter turns those events into calls of the click slots, which pass
// the label's text to OpenUrl. That uses the process-wide opener kept in this function's static if
// one is set, else the desktop's handler.
AboutWindow::UrlOpener& Opener() {
    static AboutWindow::UrlOpener opener;
    return opener;
}

void OpenUrl(const QString& text) {
    const QUrl url(text);
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The text shown is also the address opened, since the click slots read it back from the label;
// changing the label's text changes where it leads.
QLabel* MakeLink(QWidget* parent, const char* name, const char* url) {
    QLabel* label = MakeLabel(parent, name, QString::fromLatin1(url));
    // The theme's link colour, readable on its own background, light or dark.
    label->setForegroundRole(QPalette::Link);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    // Reached with Tab and opened with Enter or Space, as a browser's link.
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

} // namespace

// The opener is shared by every AboutWindow and stays in force until the next call, so a caller
// that sets one has to reset it with an empty function.
void AboutWindow::SetUrlOpenerForTesting(UrlOpener opener) {
    Opener() = std::move(opener);
}

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    // Titled as its menu entry, in the language of the window.
    const TextLookup lookup =
        LanguageFileLookup(LanguageFilePath(LanguageNameForMainWindow(SettingsFilePath())));
    // Holds lookup by reference, which is fine only because it is used within this constructor.
    const auto text = [&lookup](const TextKey& key) { return ToQ(lookup(key.Key, key.Default)); };
    setWindowTitle(ToQ(WithoutMnemonic(lookup("MenuAbout", "关于"))));

    auto* layout = new QGridLayout(this);
    // As large as the texts need, in any font.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(MakeLabel(this, "Label1", QStringLiteral("Norvanta,")), 0, 0);
    layout->addWidget(MakeLabel(this, "LabelVersion", QStringLiteral("v") + ToQ(ProgramVersion())), 0, 1);
    // Spans both columns, so a long notice doesn't widen the first column and push the links away
    // from their captions.
    layout->addWidget(MakeLabel(this, "Label2", text(texts::kAboutCopyright)), 1, 0, 1, 2);
    layout->addWidget(
        MakeLabel(this, "Label3", text(texts::kAboutContact) + QStringLiteral(" norvanta@example.org")), 2, 0,
        1, 2);
    layout->addWidget(MakeLabel(this, "Label4", text(texts::kAboutWebsite) + QLatin1Char(' ')), 3, 0);
    m_labelLink = MakeLink(this, "LabelLink", "https://norvanta.example.org");
    layout->addWidget(m_labelLink, 3, 1);
    layout->addWidget(MakeLabel(this, "Label5", text(texts::kAboutBlog)), 4, 0);
    m_labelBlog = MakeLink(this, "LabelBlog", "https://blog.norvanta.example.org");
    layout->addWidget(m_labelBlog, 4, 1);
    layout->setColumnStretch(1, 1);

    // A plain QLabel has no clicked signal, so the window watches both links itself. Without the
    // filter they would take focus and show the hand cursor but do nothing.
    m_labelLink->installEventFilter(this);
    m_labelBlog->installEventFilter(this);
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before each cast, because the event is a QKeyEvent only for key types.
    // Return is the main key and Enter the one on the number pad, so both are needed.
    const bool key =
        event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                              static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter ||
                                              static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
    if (key || (event->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)) {
        if (watched == m_labelLink) {
            LabelLinkClick();
            // Returning true ends the event here: neither the label nor, through it, the dialog
            // handles the same key or click again.
            return true;
        }
        if (watched == m_labelBlog) {
            LabelBlogClick();
            return true;
        }
    }
    // All other events, such as Tab, painting and focus changes, must go on, or the links would
    // stop working as labels.
    return QDialog::eventFilter(watched, event);
}

void AboutWindow::showEvent(QShowEvent* event) {
    // The base class handles the event first; placing the window comes after, at each show and not
    // just the first.
    QDialog::showEvent(event);
    CenterOnScreen(*this);
}

void AboutWindow::LabelLinkClick() {
    OpenUrl(m_labelLink->text());
}

void AboutWindow::LabelBlogClick() {
    OpenUrl(m_labelBlog->text());
}

} // namespace norvanta
