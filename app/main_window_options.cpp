// The option pages: reading them into RenameOptions, the reset, profiles and the controls that
// act on each other.
#include "app/dialogs.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "config/input_history.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "rules/new_name.h"
#include "rules/option_check.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace norvanta {
namespace {

std::string ComboText(const QComboBox* box) {
    return ToStd(box->currentText());
}

int SpinValue(const QSpinBox* spin) {
    return SpinEditValue(ToStd(spin->cleanText()));
}

std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    const QString text = memo->toPlainText();
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.push_back(ToStd(line));
    // A final line break adds no line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string Trimmed(const QString& text) {
    return ToStd(text.trimmed());
}

// An exclusive radio button cannot be unchecked directly.
void UncheckRadio(QRadioButton* radio) {
    if (!radio->isChecked()) return;
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

void SetSpinText(QSpinBox* spin, const std::string& text) {
    spin->setValue(std::clamp(SpinEditValue(text), spin->minimum(), spin->maximum()));
}

} // namespace

void MainWindow::ApplyTagBox(QComboBox* box) {
    const std::string text = ComboText(box);
    const std::string tag = TagFromDescription(m_tagDescriptions, text);
    if (tag == text) return;
    QSignalBlocker block(box);
    box->setCurrentIndex(-1);
    box->setEditText(ToQ(tag));
}

RenameOptions MainWindow::ReadRenameOptions() {
    RenameOptions o;
    if (m_radioUppercase->isChecked())
        o.NameCase = NameCaseMode::Uppercase;
    else if (m_radioLowercase->isChecked())
        o.NameCase = NameCaseMode::Lowercase;
    else if (m_radioFirstUppercase->isChecked())
        o.NameCase = NameCaseMode::FirstUppercase;
    else if (m_radioRandomNumber->isChecked())
        o.NameCase = NameCaseMode::RandomName;
    else if (m_radioIncreaseNumber->isChecked())
        o.NameCase = NameCaseMode::IndexNumber;
    else
        o.NameCase = NameCaseMode::NoChange;
    o.Transform = TransformFromItem(m_transform->currentIndex());
    o.NewName = Trimmed(m_fileName->currentText());
    if (m_radioUppercaseExt->isChecked())
        o.ExtCase = ExtCaseMode::Uppercase;
    else if (m_radioLowercaseExt->isChecked())
        o.ExtCase = ExtCaseMode::Lowercase;
    else if (m_radioDeleteExt->isChecked())
        o.ExtCase = ExtCaseMode::DeleteExt;
    else
        o.ExtCase = ExtCaseMode::NoChange;
    o.NewExt = Trimmed(m_extName->currentText());

    o.MatchCase = m_matchCase->isChecked();
    o.ReplaceAll = m_replaceAll->isChecked();
    o.UseRegex = m_regex->isChecked();
    o.FindList = MemoLines(m_memoReplace);
    o.ReplaceList = MemoLines(m_memoReplaceTo);

    for (QComboBox* box : {m_insertPrefix, m_insertSuffix, m_insertPositionText, m_insertText})
        ApplyTagBox(box);
    o.Prefix = ComboText(m_insertPrefix);
    o.Suffix = ComboText(m_insertSuffix);
    o.InsertPosition = SpinValue(m_insertPosition);
    o.InsertFromRight = m_insertFromRight->isChecked();
    o.InsertPositionText = ComboText(m_insertPositionText);
    o.InsertFindText = ComboText(m_insertFindText);
    o.InsertDirection = InsertDirectionFromItem(m_insertDirection->currentIndex());
    o.InsertText = ComboText(m_insertText);

    o.DeleteText = ComboText(m_deleteText);
    o.DeleteBlank = m_deleteBlank->isChecked();
    o.DeleteNumber = m_deleteNumber->isChecked();
    o.DeleteLowercase = m_deleteLowercase->isChecked();
    o.DeleteUppercase = m_deleteUppercase->isChecked();
    o.DeleteChinese = m_deleteChinese->isChecked();
    o.DeleteSymbol = m_deleteSymbol->isChecked();
    o.DeletePosition = SpinValue(m_deletePosition);
    o.DeletePositionCount = SpinValue(m_deletePositionNum);
    o.DeleteFromRight = m_deleteFromRight->isChecked();
    o.DeleteFindText = ComboText(m_deleteFindText);
    o.DeleteDirection = DeleteDirectionFromItem(m_deleteDirection->currentIndex());
    o.DeleteTextCount = SpinValue(m_deleteTextNum);
    o.IncludeSelf = m_includeSelf->isChecked();

    o.SerialNumber = m_serialNumber->isChecked();
    o.SerialStart = SpinValue(m_startNumber);
    o.SerialStep = SpinValue(m_increaNumber);
    o.SerialWidth = SpinValue(m_numberLength);

    o.Template = ComboText(m_templateAdd);

    o.IgnoreExt = m_ignoreExt->isChecked();
    o.IncludeSubDir = m_includeSubDir->isChecked();
    o.DirRename = m_dirRename->isChecked();
    o.SameName = m_sameName->isChecked();
    return o;
}

void MainWindow::ResetRenameOption() {
    // 1. Every control placed directly on a page (and inside a group box there).
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget* page = m_pages->widget(i);
        for (QObject* child : page->children()) {
            if (auto* combo = qobject_cast<QComboBox*>(child)) {
                combo->setCurrentIndex(-1);
                if (combo->isEditable()) combo->setEditText(QString());
            } else if (auto* radio = qobject_cast<QRadioButton*>(child)) {
                UncheckRadio(radio);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(child)) {
                if (memo == m_memoReplace || memo == m_memoReplaceTo) memo->clear();
            } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
                for (QObject* inner : group->children()) {
                    if (auto* innerCombo = qobject_cast<QComboBox*>(inner)) {
                        innerCombo->setCurrentIndex(-1);
                        if (innerCombo->isEditable()) innerCombo->setEditText(QString());
                    } else if (auto* innerRadio = qobject_cast<QRadioButton*>(inner)) {
                        UncheckRadio(innerRadio);
                    }
                }
            }
        }
    }
    // 2.
    for (QCheckBox* box :
         {m_regex, m_insertFromRight, m_deleteFromRight, m_deleteBlank, m_deleteLowercase, m_deleteUppercase,
          m_deleteNumber, m_deleteSymbol, m_deleteChinese, m_includeSelf, m_serialNumber})
        box->setChecked(false);
    m_matchCase->setChecked(true);
    // 3.
    m_insertDirection->setCurrentIndex(1);
    m_deleteDirection->setCurrentIndex(1);
    // 4.
    for (QSpinBox* spin : {m_startNumber, m_increaNumber, m_numberLength})
        spin->setValue(1);
    for (QSpinBox* spin : {m_insertPosition, m_deletePosition, m_deletePositionNum, m_deleteTextNum})
        spin->setValue(0);
    UpdateFileName();
}

void MainWindow::MenuResetClick() {
    ResetRenameOption();
}

void MainWindow::UpdateFileName() {
    m_paintOptions.reset();
    ++m_paintGeneration;
    UpdateListViewCount();
    ShowOptionProblem(CheckRenameOptions(ReadRenameOptions()));
}

// A rule that cannot work is shown where the user looks: in red on the status bar and on the
// box it comes from. The new names are computed without it.
bool MainWindow::ShowOptionProblem(const Result<void>& checked) {
    const QString message = checked ? QString() : ToQ(checked.error().Message);
    const bool wasShown = !m_memoReplace->toolTip().isEmpty();
    m_memoReplace->setToolTip(message);
    m_statusPanel->setStyleSheet(checked ? QString() : QStringLiteral("color: red;"));
    if (!checked)
        m_statusPanel->setText(message);
    else if (wasShown)
        UpdateStatusBar(QString()); // the counts again in place of the mended problem
    return checked.has_value();
}

std::string MainWindow::NewNameForRow(size_t row) {
    if (row >= m_files.RowCount()) return {};
    const std::string path(m_files.Path(row));
    if (m_pages->currentIndex() == 6 || m_files.CustomNamesInUse())
        if (const std::string* custom = m_files.CustomName(path)) return *custom;
    if (!m_paintOptions) {
        m_paintOptions = ReadRenameOptions();
        ++m_paintGeneration;
        // The snapshot serves one pass of painting; the next event sees the controls again.
        QTimer::singleShot(0, this, [this] {
            m_paintOptions.reset();
            ++m_paintGeneration;
        });
    }
    // The text and the colour of a cell are asked one after the other: compute once for both.
    if (m_memoRow == row && m_memoGeneration == m_paintGeneration) return m_memoName;
    m_memoName = GetNewFileName(*m_paintOptions, path, static_cast<int64_t>(row), m_files.IsChecked(row),
                                m_nameContext);
    m_memoRow = row;
    m_memoGeneration = m_paintGeneration;
    return m_memoName;
}

void MainWindow::ComboBoxDeleteDirectionChange() {
    m_deleteTextNum->setEnabled(m_deleteDirection->currentIndex() < 2);
    UpdateFileName();
}

void MainWindow::ComboBoxTemplateChange() {
    const QString text = m_template->currentText();
    if (text == QString::fromUtf8("预设模板"))
        m_templateAdd->setEditText(QString());
    else
        m_templateAdd->setEditText(ToQ(TagFromDescription(m_tagDescriptions, ToStd(text))));
    UpdateFileName();
}

void MainWindow::LabelAddTemplateClick() {
    const QString text = m_templateAdd->currentText();
    for (int i = 0; i < m_template->count(); ++i)
        if (m_template->itemText(i) == text) return;
    QSignalBlocker block(m_template);
    const QString current = m_template->currentText();
    m_template->insertItem(0, text);
    m_template->setEditText(current);
}

void MainWindow::AddComboboxItem(QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(ToStd(box->itemText(i)));
    const int chosen = norvanta::AddComboboxItem(items, ToStd(box->currentText()));
    if (chosen < 0) return;
    QSignalBlocker block(box);
    box->clear();
    for (const auto& item : items)
        box->addItem(ToQ(item));
    box->setCurrentIndex(chosen);
}

bool MainWindow::DeleteComboboxItem(QComboBox* box, QKeyEvent* key) {
    if (key->key() != Qt::Key_Delete || !(key->modifiers() & Qt::AltModifier)) return false;
    const int chosen = box->currentIndex();
    if (chosen < 0) return false;
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(ToStd(box->itemText(i)));
    const int next = norvanta::DeleteComboboxItem(items, chosen);
    box->removeItem(chosen);
    box->setCurrentIndex(next);
    if (next < 0 && box->isEditable()) box->setEditText(QString());
    return true;
}

void MainWindow::ShowTagNote() {
    QString text = ToQ(TagNoteText(m_language.AsTextLookup()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty()) {
        m_tagNote->hide();
        return;
    }
    m_tagNoteLabel->setText(text);
    m_tagNoteLabel->setGeometry(6, 6, m_tagNote->width() - 12, m_tagNote->height() - 12);
    QPoint pos = QCursor::pos() + QPoint(10, 10);
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    if (pos.x() + m_tagNote->width() + 10 > screen.width())
        pos.setX(screen.width() - m_tagNote->width() - 30);
    if (pos.y() + m_tagNote->height() > screen.height()) pos.setY(screen.height() - m_tagNote->height() - 70);
    pos.setX(std::max(0, pos.x()));
    pos.setY(std::max(0, pos.y()));
    m_tagNote->move(pos);
    m_tagNote->show();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    QComboBox* box = qobject_cast<QComboBox*>(watched);
    if (!box && watched->parent()) box = qobject_cast<QComboBox*>(watched->parent());
    switch (event->type()) {
    case QEvent::FocusIn:
        if (box == m_fileName) {
            for (QRadioButton* radio : {m_radioUppercase, m_radioLowercase, m_radioFirstUppercase,
                                        m_radioRandomNumber, m_radioIncreaseNumber, m_radioNoChange1})
                UncheckRadio(radio);
            UpdateFileName();
        } else if (box == m_extName) {
            for (QRadioButton* radio :
                 {m_radioUppercaseExt, m_radioLowercaseExt, m_radioNoChange2, m_radioDeleteExt})
                UncheckRadio(radio);
            UpdateFileName();
        }
        break;
    case QEvent::FocusOut:
        if (box && box != m_template && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            AddComboboxItem(box);
        break;
    case QEvent::KeyPress:
        if (box && DeleteComboboxItem(box, static_cast<QKeyEvent*>(event))) return true;
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_labelAddTemplate)
            LabelAddTemplateClick();
        else if (watched == m_labelSelectAll)
            LabelSelectAllClick();
        else if (watched == m_labelSelectInvert)
            LabelSelectInvertClick();
        break;
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (watched == m_label27) ShowTagNote();
        break;
    case QEvent::Leave:
        if (watched == m_label27) m_tagNote->hide();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Profiles ----

Profile MainWindow::CurrentProfile() const {
    Profile profile;
    for (const ProfileKey& key : ProfileKeys()) {
        QWidget* widget = FindControl(key.Name);
        ProfileEntry entry{std::string(key.Name), key.Kind, {}, false};
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            entry.Text = ToStd(memo->toPlainText());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            entry.Checked = button->isChecked();
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            entry.Text = ToStd(combo->currentText());
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            entry.Text = ToStd(spin->cleanText());
        profile.Entries.push_back(std::move(entry));
    }
    return profile;
}

void MainWindow::ApplyProfileEntries(const Profile& profile) {
    for (const ProfileEntry& entry : profile.Entries) {
        QWidget* widget = FindControl(entry.Name);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            memo->setPlainText(ToQ(entry.Text));
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (entry.Checked)
                radio->setChecked(true);
            else
                UncheckRadio(radio);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(entry.Checked);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->isEditable()) {
                combo->setEditText(ToQ(entry.Text));
            } else {
                combo->setCurrentIndex(combo->findText(ToQ(entry.Text), Qt::MatchExactly));
            }
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            SetSpinText(spin, entry.Text);
        }
    }
    UpdateFileName();
}

bool MainWindow::ExportOption(const std::string& file) {
    const Result<> result = norvanta::ExportOption(file, CurrentProfile());
    if (!result) {
        MessageBox::Critical(
            this, QStringLiteral("Norvanta"),
            ToQ(FormatText(DirectText(texts::kWriteFileFailed), {file, result.error().Message})));
        return false;
    }
    return true;
}

bool MainWindow::ImportOption(const std::string& file) {
    const ProfileImport import = norvanta::ImportOption(file, LanguageFileLookup(m_languagePath));
    if (!import.Found) return true;
    ApplyProfileEntries(import.Read);
    if (!import.Ok) {
        MessageBox::Critical(this, QStringLiteral("Norvanta"), ToQ(import.Message));
        return false;
    }
    return true;
}

void MainWindow::MenuItemExportOptionClick() {
    const QString proposed = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') +
                             QString::number(QRandomGenerator::global()->bounded(10000, 100000)) +
                             QStringLiteral(".txt");
    const QString path = FileDialog::GetSaveFileName(this, ToQ(DirectText(texts::kMenuItemExportOption)),
                                                     proposed, QStringLiteral("Text files (*.txt)"));
    if (!path.isEmpty()) ExportOption(ToPath(path));
}

void MainWindow::MenuItemImportOptionClick() {
    const QString path =
        FileDialog::GetOpenFileName(this, ToQ(DirectText(texts::kMenuItemImportOption)),
                                    ToQ(DirectText(texts::kFile)) + QStringLiteral(" (*.txt)"));
    if (!path.isEmpty()) ImportOption(ToPath(path));
}

} // namespace norvanta
