// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/template_page.h"

#include "app/pages/controls.h"
#include "config/input_history.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>

namespace norvanta {

// Keeps one name template in an edit box beside a list of presets. Picking or typing a preset runs
// ComboBoxTemplateChange, which turns its description into a tag and writes that into the template
// box; a click on the link-like label goes the other way and stores the template as a preset.
// Clicks and hovering arrive through eventFilter, which ConnectLayout installs. The tag note
// appears only after both CreateTagNote and FillItems have run, since it needs the window from one
// and the language table from the other.
TemplatePage::TemplatePage(QTabWidget* pages) : OptionPage(pages, "TabSheet6", "模板") {
    auto* g = new QGridLayout(this);
    m_templateAdd = NamedCombo(this, "ComboBoxTemplateAdd", true);
    m_labelAddTemplate = NamedLabel(this, "LabelAddTemplate", "添加到→");
    m_labelAddTemplate->setCursor(Qt::PointingHandCursor);
    m_labelAddTemplate->setStyleSheet(QStringLiteral("color: #2a6fdb; text-decoration: underline;"));
    m_template = NamedCombo(this, "ComboBoxTemplate", true);
    m_template->setPlaceholderText(U("预设模板"));
    m_label27 = HintLabel(this, "Label27", "？");
    g->addWidget(m_templateAdd, 0, 0);
    g->addWidget(m_labelAddTemplate, 0, 1);
    g->addWidget(m_template, 0, 2);
    g->addWidget(m_label27, 0, 3);
    auto* labelMissing = NamedLabel(this, "LabelMissingText", "无数据时：");
    m_missingText = NamedCombo(this, "ComboBoxMissingText", true);
    labelMissing->setBuddy(m_missingText);
    g->addWidget(labelMissing, 1, 0, Qt::AlignRight);
    g->addWidget(m_missingText, 1, 1, 1, 2);
    auto* labelShift = NamedLabel(this, "LabelDateShift", "拍摄时间调整：");
    m_dateShift = NamedCombo(this, "ComboBoxDateShift", true);
    m_dateShift->setPlaceholderText(QStringLiteral("+1:00, -0:30, 2:00:00:00"));
    labelShift->setBuddy(m_dateShift);
    m_dateUtc = NamedCheck(this, "CheckBoxDateUtc", "拍摄时间用协调世界时");
    g->addWidget(labelShift, 2, 0, Qt::AlignRight);
    g->addWidget(m_dateShift, 2, 1);
    g->addWidget(m_dateUtc, 2, 2);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
}

void TemplatePage::FillItems(const LanguageTable& language, const TagDescriptionList& tags,
                             bool pictureTool) {
    // Only the address is kept and ShowTagNote reads it at every hover, so the table must outlive
    // its use here; the tags are copied.
    m_language = &language;
    m_tags = tags;
    for (const auto& item : BuiltInHistoryItems("ComboBoxTemplate", language.AsTextLookup(), pictureTool))
        m_template->addItem(ToQ(item));
    m_labelAddTemplate->setToolTip(ToQ(language.Lookup(texts::kAddTemplate)));
}

void TemplatePage::ConnectLayout() {
    connect(m_templateAdd, &QComboBox::currentTextChanged, this, &OptionPage::changed);
    connect(m_missingText, &QComboBox::currentTextChanged, this, &OptionPage::changed);
    connect(m_dateShift, &QComboBox::currentTextChanged, this, &OptionPage::changed);
    connect(m_dateUtc, &QCheckBox::toggled, this, &OptionPage::changed);
    // The preset box is not tied to changed directly: its handler first rewrites the template box
    // and then emits changed itself.
    connect(m_template, &QComboBox::currentTextChanged, this, &TemplatePage::ComboBoxTemplateChange);
    m_labelAddTemplate->installEventFilter(this);
    m_label27->installEventFilter(this);
    // Without tracking, a label gets move events only while a mouse button is held, and the note
    // would not follow the pointer.
    m_label27->setMouseTracking(true);
}

void TemplatePage::ComboBoxTemplateChange() {
    const QString text = m_template->currentText();
    // The placeholder's own wording stands for no preset, so it empties the template instead of
    // being looked up as a description.
    if (text == U("预设模板"))
        m_templateAdd->setEditText(QString());
    else
        m_templateAdd->setEditText(ToQ(TagFromDescription(m_tags, ToStd(text))));
    // Emitted even when the template box already held this text and therefore sent no signal of
    // its own.
    emit changed();
}

void TemplatePage::LabelAddTemplateClick() {
    const QString text = m_templateAdd->currentText();
    for (int i = 0; i < m_template->count(); ++i)
        if (m_template->itemText(i) == text) return;
    // Without the block, the insertion or the restored text could run ComboBoxTemplateChange and
    // overwrite the template just stored.
    QSignalBlocker block(m_template);
    const QString current = m_template->currentText();
    m_template->insertItem(0, text);
    m_template->setEditText(current);
}

void TemplatePage::CreateTagNote(QWidget* window) {
    // Qt::ToolTip makes the frame a window of its own, moved in screen coordinates, while the
    // parent still owns and deletes it.
    m_tagNote = new QFrame(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_tagNote->setObjectName(QStringLiteral("TagNoteWindow"));
    m_tagNote->setAutoFillBackground(true);
    m_tagNote->setBackgroundRole(QPalette::ToolTipBase);
    m_tagNoteLabel = new QLabel(m_tagNote);
    m_tagNoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tagNoteLabel->setForegroundRole(QPalette::ToolTipText);
    m_tagNote->hide();
}

void TemplatePage::ShowTagNote() {
    if (!m_tagNote || !m_language) return;
    QString text = ToQ(TagNoteText(m_language->AsTextLookup()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty text also takes down a note that is still showing from an earlier hover.
    if (text.isEmpty()) {
        m_tagNote->hide();
        return;
    }
    m_tagNoteLabel->setText(text);
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    // As large as its lines in the language shown; lines wider than half the screen wrap.
    m_tagNoteLabel->setWordWrap(false);
    QSize size = m_tagNoteLabel->sizeHint();
    const int widest = screen.isValid() ? screen.width() / 2 : 640;
    // On a screen 1920 wide the limit is 960: a text 1200 wide is wrapped to 960 and its height
    // worked out again, while one 300 wide keeps its own size.
    if (size.width() > widest) {
        m_tagNoteLabel->setWordWrap(true);
        size = QSize(widest, m_tagNoteLabel->heightForWidth(widest));
    }
    m_tagNoteLabel->setGeometry(6, 6, size.width(), size.height());
    // Six pixels of margin on each side: a label of 300 by 200 gives a note of 312 by 212.
    m_tagNote->resize(size + QSize(12, 12));
    QPoint pos = QCursor::pos() + QPoint(10, 10);
    // With a 1920 wide screen, a 312 wide note and the pointer at 1700, x starts at 1710; 1710 +
    // 312 + 10 passes 1920, so x becomes 1920 - 312 - 30 = 1578.
    if (pos.x() + m_tagNote->width() + 10 > screen.width())
        pos.setX(screen.width() - m_tagNote->width() - 30);
    if (pos.y() + m_tagNote->height() > screen.height()) pos.setY(screen.height() - m_tagNote->height() - 70);
    // A note larger than the screen would get a negative position; zero keeps its first lines in
    // view.
    pos.setX(std::max(0, pos.x()));
    pos.setY(std::max(0, pos.y()));
    m_tagNote->move(pos);
    m_tagNote->show();
}

bool TemplatePage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched == m_labelAddTemplate) LabelAddTemplateClick();
        break;
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (watched == m_label27) ShowTagNote();
        break;
    case QEvent::Leave:
        if (watched == m_label27 && m_tagNote) m_tagNote->hide();
        break;
    default:
        break;
    }
    // The cases above only react to the event; whether it goes on to the label is left to the base
    // class.
    return OptionPage::eventFilter(watched, event);
}

} // namespace norvanta
