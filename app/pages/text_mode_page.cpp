// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/text_mode_page.h"

#include "app/pages/controls.h"
#include "app/tool_icons.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvanta {
namespace {

// Pictures of the replace bar in the tool icons.
constexpr int kImageTextReplace = 11;
constexpr int kImageRegexOff = 12;
constexpr int kImageRegexOn = 13;
constexpr int kImageMatchCaseOff = 14;
constexpr int kImageMatchCaseOn = 15;
constexpr int kImageCancelReplace = 16;

} // namespace

// Builds the bar in one row, its two text boxes sharing the spare width equally, and gives the
// remaining height to the lines. Only the pictures of the switches are wired here; the page's own
// signals wait for ConnectLayout.
TextModePage::TextModePage(QTabWidget* pages) : OptionPage(pages, "TabSheet7", "文本模式") {
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_textReplace = NamedCombo(this, "ComboBoxTextReplace", true);
    auto* label24 = NamedLabel(this, "Label24", "➤");
    m_textReplaceTo = NamedCombo(this, "ComboBoxTextReplaceTo", true);
    auto tool = [this](const char* name, int picture) {
        auto* button = Named<QToolButton>(this, name);
        SetToolIcon(button, picture);
        button->setAutoRaise(true);
        return button;
    };
    m_replace = tool("SpeedButtonTextReplace", kImageTextReplace);
    m_replace->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_replace->setText(U("替换"));
    m_cancelReplace = tool("SpeedButtonCancelReplace", kImageCancelReplace);
    // The off pictures match the unchecked state in which a new checkable button starts.
    m_matchCase = tool("SpeedButtonCase", kImageMatchCaseOff);
    m_regex = tool("SpeedButtonTextRegex", kImageRegexOff);
    m_matchCase->setCheckable(true);
    m_regex->setCheckable(true);
    // The letters of the two switches need more than the smallest size to be read.
    for (QToolButton* button : {m_matchCase, m_regex})
        button->setIconSize(QSize(24, 24));
    // toggled comes from a click as well as from setChecked, so the picture follows either way.
    connect(m_matchCase, &QToolButton::toggled, m_matchCase,
            [this](bool on) { SetToolIcon(m_matchCase, on ? kImageMatchCaseOn : kImageMatchCaseOff); });
    connect(m_regex, &QToolButton::toggled, m_regex,
            [this](bool on) { SetToolIcon(m_regex, on ? kImageRegexOn : kImageRegexOff); });
    row->addWidget(m_textReplace, 1);
    row->addWidget(label24);
    row->addWidget(m_textReplaceTo, 1);
    row->addWidget(m_replace);
    row->addWidget(m_cancelReplace);
    row->addWidget(m_matchCase);
    row->addWidget(m_regex);
    v->addLayout(row);
    m_memo1 = new TextLinesView(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    v->addWidget(m_memo1, 1);
}

void TextModePage::Reset(const Profile& defaults) {
    // The defaults are const, so the entry for the lines is taken out of a copy and Apply gets all
    // the others. The name compared is the object name the constructor gives the line view.
    Profile kept = defaults;
    std::erase_if(kept.Entries, [](const ProfileEntry& e) { return e.Name == "Memo1"; });
    Apply(kept);
}

void TextModePage::SetKeyedTexts(const LanguageTable& language) {
    // Replaces the built-in caption. The other three buttons show only a picture, so their wording
    // goes into the tool tip alone.
    m_replace->setText(ToQ(language.Lookup(texts::kReplace)));
    m_replace->setToolTip(ToQ(language.Lookup(texts::kReplace)));
    m_cancelReplace->setToolTip(ToQ(language.Lookup(texts::kCancelReplace)));
    m_matchCase->setToolTip(ToQ(language.Lookup(texts::kMatchCase)));
    m_regex->setToolTip(ToQ(language.Lookup(texts::kRegex)));
}

void TextModePage::ConnectLayout() {
    connect(m_memo1->Lines(), &TextLinesModel::linesEdited, this, &TextModePage::linesEdited);
    connect(m_replace, &QToolButton::clicked, this, &TextModePage::textReplaceClicked);
    connect(m_cancelReplace, &QToolButton::clicked, this, &TextModePage::cancelReplaceClicked);
    // clicked, not toggled, for both switches: setChecked in ShowReplaceState does not emit it, so
    // showing the editor's state is never reported back as a user's choice.
    connect(m_matchCase, &QToolButton::clicked, this, &TextModePage::matchCaseClicked);
    connect(m_regex, &QToolButton::clicked, this, &TextModePage::regexClicked);
}

void TextModePage::SetLineSource(TextLinesModel::Source source) {
    // Setting the source does not read it; the list keeps its old row count until ShowLines is
    // called.
    m_memo1->Lines()->SetSource(std::move(source));
}

void TextModePage::ShowLines() {
    // A model reset also makes the view drop its selection and current line.
    m_memo1->Lines()->Reset();
}

QString TextModePage::Lines() const {
    // Asks the source for every row, unlike drawing, which needs just the visible ones. Rows "a",
    // "" and "c" give "a\n\nc", with no break at the end; no rows give an empty string.
    QStringList lines;
    const TextLinesModel* model = m_memo1->Lines();
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->index(row).data(Qt::DisplayRole).toString();
    return lines.join(QLatin1Char('\n'));
}

void TextModePage::ClearLines() {
    // The model holds no lines to delete. It asks for the count again, so the list becomes empty
    // only if the source now reports zero.
    m_memo1->Lines()->Reset();
}

QString TextModePage::SearchText() const {
    return m_textReplace->currentText();
}

QString TextModePage::ReplaceText() const {
    return m_textReplaceTo->currentText();
}

void TextModePage::ClearReplaceTexts() {
    // Clears just the edit fields; the entries in the drop-down lists stay.
    m_textReplace->setEditText(QString());
    m_textReplaceTo->setEditText(QString());
}

void TextModePage::ShowReplaceState(bool cancelEnabled, bool matchCase, bool regex) {
    m_cancelReplace->setEnabled(cancelEnabled);
    m_matchCase->setChecked(matchCase);
    // Set outright because setChecked emits no toggled when the state is already right, and the
    // picture must agree with the state in that case too.
    SetToolIcon(m_matchCase, matchCase ? kImageMatchCaseOn : kImageMatchCaseOff);
    m_regex->setChecked(regex);
    SetToolIcon(m_regex, regex ? kImageRegexOn : kImageRegexOff);
}

} // namespace norvanta
