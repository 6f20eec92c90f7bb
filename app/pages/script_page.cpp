// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/script_page.h"

#include "app/pages/controls.h"
#include "config/input_history.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "rules/script_rule.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace norvanta {

namespace {

constexpr int kTabWidthInSpaces = 4;
constexpr int kRecentTitleLength = 60;

// A recent script by its first line that says something.
QString RecentTitle(const std::string& script) {
    for (const QString& line : ToQ(script).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        return trimmed.size() > kRecentTitleLength ? trimmed.left(kRecentTitleLength) + QStringLiteral("…")
                                                   : trimmed;
    }
    return {};
}

} // namespace

class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(ScriptEditor* editor) : QWidget(editor), m_editor(editor) {
        setObjectName(QStringLiteral("ScriptLineNumbers"));
    }
    QSize sizeHint() const override { return {m_editor->LineNumberWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->PaintLineNumbers(event); }

private:
    ScriptEditor* m_editor;
};

ScriptEditor::ScriptEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab indents here; Ctrl+Tab still moves on.
    setTabChangesFocus(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * kTabWidthInSpaces);
    m_lineNumbers = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &ScriptEditor::UpdateMargin);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_lineNumbers->scroll(0, dy);
        else
            m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
        if (rect.contains(viewport()->rect())) UpdateMargin();
    });
    UpdateMargin();
}

int ScriptEditor::LineNumberWidth() const {
    int digits = 1;
    for (int count = std::max(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

void ScriptEditor::UpdateMargin() {
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
}

void ScriptEditor::MarkLine(int line) {
    m_markedLine = line;
    QList<QTextEdit::ExtraSelection> marks;
    if (line > 0 && line <= blockCount()) {
        QTextEdit::ExtraSelection mark;
        QColor colour =
            palette().color(QPalette::Base).lightness() < 128 ? QColor(110, 30, 30) : QColor(255, 220, 220);
        mark.format.setBackground(colour);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(document()->findBlockByNumber(line - 1));
        marks.push_back(mark);
    }
    setExtraSelections(marks);
    m_lineNumbers->update();
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_lineNumbers->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void ScriptEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * kTabWidthInSpaces);
        UpdateMargin();
    }
}

void ScriptEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit leftEditor();
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && control) {
        // The text edit's own refuses while Tab indents.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    if (event->key() == Qt::Key_Backtab) return IndentLines(true);
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        const QTextCursor cursor = textCursor();
        const bool lines = cursor.hasSelection() && document()->findBlock(cursor.selectionStart()) !=
                                                        document()->findBlock(cursor.selectionEnd());
        if (lines) return IndentLines(false);
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        const QString line = textCursor().block().text();
        qsizetype indent = 0;
        while (indent < line.size() &&
               (line[indent] == QLatin1Char('\t') || line[indent] == QLatin1Char(' ')))
            ++indent;
        textCursor().insertText(QStringLiteral("\n") +
                                line.left(std::min<qsizetype>(indent, textCursor().positionInBlock())));
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ScriptEditor::IndentLines(bool back) {
    QTextCursor cursor = textCursor();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    QTextBlock last = document()->findBlock(cursor.selectionEnd());
    // A selection that ends at the start of a line leaves that line alone.
    if (last != first && cursor.selectionEnd() == last.position()) last = last.previous();
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        edit.setPosition(block.position());
        if (!back) {
            edit.insertText(QStringLiteral("\t"));
        } else {
            const QString text = block.text();
            // One tab, or up to a tab's width of spaces.
            qsizetype count = 0;
            if (text.startsWith(QLatin1Char('\t')))
                count = 1;
            else
                while (count < kTabWidthInSpaces && count < text.size() && text[count] == QLatin1Char(' '))
                    ++count;
            if (count > 0) {
                edit.setPosition(block.position() + static_cast<int>(count), QTextCursor::KeepAnchor);
                edit.removeSelectedText();
            }
        }
        if (block == last) break;
    }
    edit.endEditBlock();
}

void ScriptEditor::PaintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_lineNumbers);
    const QPalette colours = palette();
    painter.fillRect(event->rect(), colours.color(QPalette::AlternateBase));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber() + 1;
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(number == m_markedLine ? QColor(Qt::red)
                                                  : colours.color(QPalette::PlaceholderText));
            painter.drawText(0, top, m_lineNumbers->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(number));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

ScriptPage::ScriptPage(QTabWidget* pages) : OptionPage(pages, "TabSheet9", "脚本") {
    auto* v = new QVBoxLayout(this);
    m_hint = Named<QLabel>(this, "LabelScriptHint");
    m_hint->setWordWrap(true);
    m_hint->setText(U(texts::kScriptHint.Default.data()));
    m_examples = NamedCombo(this, "ComboBoxScriptExample", false);
    m_memo2 = new ScriptEditor(this);
    m_memo2->setObjectName(QStringLiteral("Memo2"));
    m_problem = Named<QLabel>(this, "LabelScriptProblem");
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->setStyleSheet(QStringLiteral("color: red;"));
    m_insertExampleText = texts::kScriptInsertExample.Default;
    m_recentItemText = texts::kScriptRecentItem.Default;
    m_problemOnLineText = texts::kScriptProblemOnLine.Default;
    for (const ScriptExample& example : ScriptExamples())
        m_exampleTitles.push_back(example.Title);
    auto* top = new QHBoxLayout;
    top->addWidget(m_hint, 1);
    top->addWidget(m_examples);
    v->addLayout(top);
    v->addWidget(m_memo2, 1);
    v->addWidget(m_problem);
    FillExamples();
}

void ScriptPage::Reset(const Profile&) {}

void ScriptPage::SetKeyedTexts(const LanguageTable& language) {
    m_insertExampleText = language.Lookup(texts::kScriptInsertExample);
    m_recentItemText = language.Lookup(texts::kScriptRecentItem);
    m_problemOnLineText = language.Lookup(texts::kScriptProblemOnLine);
    m_exampleTitles.clear();
    for (const ScriptExample& example : ScriptExamples())
        m_exampleTitles.push_back(language.Lookup(example.Key, example.Title));
    m_hint->setText(ToQ(language.Lookup(texts::kScriptHint)));
    m_problem->setAccessibleName(ToQ(language.Lookup(texts::kScriptProblemName)));
    FillExamples();
    ShowProblem();
}

void ScriptPage::ConnectLayout() {
    connect(m_memo2, &QPlainTextEdit::textChanged, this, &ScriptPage::ScriptChanged);
    connect(m_examples, &QComboBox::activated, this, &ScriptPage::InsertExample);
    connect(m_memo2, &ScriptEditor::leftEditor, this, [this] {
        AddScriptHistory(m_recent, ToStd(m_memo2->toPlainText()));
        FillExamples();
    });
}

void ScriptPage::ClearScript() {
    m_memo2->clear();
}

void ScriptPage::LoadHistory(const SettingsFile& settings) {
    m_recent = LoadScriptHistory(settings);
    FillExamples();
}

void ScriptPage::SaveHistory(SettingsFile& settings, int recordsCount) const {
    std::vector<std::string> recent = m_recent;
    AddScriptHistory(recent, ToStd(m_memo2->toPlainText()));
    SaveScriptHistory(settings, recent, recordsCount);
}

void ScriptPage::FillExamples() {
    m_examples->clear();
    m_examples->addItem(ToQ(m_insertExampleText));
    for (const std::string& title : m_exampleTitles)
        m_examples->addItem(ToQ(title));
    if (!m_recent.empty()) m_examples->insertSeparator(m_examples->count());
    const QString recentItem = ToQ(m_recentItemText);
    for (const std::string& script : m_recent)
        m_examples->addItem(QString(recentItem).replace(QStringLiteral("%s"), RecentTitle(script)),
                            ToQ(script));
    m_examples->setCurrentIndex(0);
    // Wide enough for its first item; longer items show in the wider list.
    m_examples->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_examples->setMinimumContentsLength(1);
    m_examples->setMinimumWidth(m_examples->fontMetrics().horizontalAdvance(m_examples->itemText(0)) +
                                m_examples->fontMetrics().height() * 3);
}

void ScriptPage::InsertExample(int index) {
    QString script;
    const int examples = static_cast<int>(ScriptExamples().size());
    if (index >= 1 && index <= examples)
        script = ToQ(ScriptExamples()[static_cast<size_t>(index - 1)].Script);
    else if (index > examples)
        script = m_examples->itemData(index).toString();
    m_examples->setCurrentIndex(0);
    if (script.isEmpty()) return;
    // Through the cursor, so Ctrl+Z brings the previous script back.
    QTextCursor cursor(m_memo2->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(script);
    m_memo2->setFocus();
}

void ScriptPage::ScriptChanged() {
    const std::string script = ToStd(m_memo2->toPlainText());
    const std::optional<ScriptProblem> problem = CheckScript(script);
    m_compileProblem = problem ? ToQ(problem->Message) : QString();
    m_compileLine = problem ? problem->Line : 0;
    // A row's problem belongs to the script the plan ran; the next plan says again.
    m_rowProblem.clear();
    m_rowLine = 0;
    ShowProblem();
    emit changed();
}

void ScriptPage::ShowRowProblem(const QString& text, int line) {
    m_rowProblem = text;
    m_rowLine = line;
    ShowProblem();
}

QString ScriptPage::ProblemText() const {
    return m_problem->text();
}

void ScriptPage::ShowProblem() {
    QString text;
    int line = 0;
    if (!m_compileProblem.isEmpty()) {
        line = m_compileLine;
        text = line > 0
                   ? ToQ(FormatText(m_problemOnLineText, {std::to_string(line), ToStd(m_compileProblem)}))
                   : m_compileProblem;
    } else {
        text = m_rowProblem;
        line = m_rowLine;
    }
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
    m_memo2->MarkLine(line);
}

} // namespace norvanta
