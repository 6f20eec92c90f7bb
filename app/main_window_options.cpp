// The option pages: reading them into RenameOptions, the reset, profiles and the controls that
// act on each other.
#include "app/dialogs.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/plan_marks.h"
#include "app/qt_text.h"
#include "config/input_history.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "filelist/row_names.h"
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
#include <cassert>

namespace norvanta {
namespace {

std::string ComboText(const QComboBox* box) {
    return ToStd(box->currentText());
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

void MainWindow::TagBoxPicked(QComboBox* box) {
    // A picked description stands for its tag: the box shows the tag the rules will read.
    const std::string text = ComboText(box);
    const std::string tag = TagFromDescription(m_tagDescriptions, text);
    if (tag == text) return;
    QSignalBlocker block(box);
    box->setCurrentIndex(-1);
    box->setEditText(ToQ(tag));
}

Profile MainWindow::OptionSnapshot() const {
    Profile snapshot = CurrentProfile();
    for (const std::string_view name :
         {kSpinEditDeletePosition, kSpinEditDeletePositionNum, kSpinEditDeleteTextNum}) {
        const auto* spin = findChild<QSpinBox*>(ToQ(name));
        snapshot.Entries.push_back(
            {std::string(name), ProfileKind::Spin, spin ? ToStd(spin->cleanText()) : "0", false});
    }
    return snapshot;
}

RenameOptions MainWindow::ReadRenameOptions() const {
    RenameOptions options = DefaultRenameOptions();
    // The window's drop-downs hold only items the table knows, so this cannot fail.
    [[maybe_unused]] const Result<> applied =
        ApplyProfile(OptionSnapshot(), options, m_language.AsTextLookup());
    assert(applied);
    return options;
}

void MainWindow::ResetRenameOption() {
    RenameOptions options = ReadRenameOptions();
    norvanta::ResetRenameOption(options);
    Profile reset = ProfileFromOptions(options, m_language.AsTextLookup());
    // The text mode's names and the script are no options: a reset leaves them.
    std::erase_if(reset.Entries,
                  [](const ProfileEntry& e) { return e.Name == "Memo1" || e.Name == "Memo2"; });
    for (const auto& [name, value] : {std::pair{kSpinEditDeletePosition, options.DeletePosition},
                                      std::pair{kSpinEditDeletePositionNum, options.DeletePositionCount},
                                      std::pair{kSpinEditDeleteTextNum, options.DeleteTextCount}})
        reset.Entries.push_back({std::string(name), ProfileKind::Spin, std::to_string(value), false});
    ApplyProfileEntries(reset);
}

void MainWindow::MenuResetClick() {
    ResetRenameOption();
}

void MainWindow::UpdateFileName() {
    ForgetShownNames();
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

void MainWindow::ForgetShownNames() {
    m_paintNames = nullptr;
    ++m_paintGeneration;
}

void MainWindow::ShowPlanMarks() {
    ForgetShownNames();
    m_model->Repaint();
    const RenamePlan* plan = m_planMarks->Current();
    size_t conflicts = 0;
    // Rows a run has settled show what happened, not what would.
    if (plan)
        for (size_t row = 0; row < plan->Rows.size() && row < m_files.RowCount(); ++row)
            if (Fails(plan->Rows[row].Result) && m_files.Status(row).empty()) ++conflicts;
    m_conflictsLabel->setVisible(conflicts > 0);
    if (conflicts > 0)
        m_conflictsLabel->setText(
            QStringLiteral("<a href=\"#\">") +
            ToQ(FormatText(Text(texts::kConflicts), {std::to_string(conflicts)})).toHtmlEscaped() +
            QStringLiteral("</a>"));
}

void MainWindow::JumpToFirstConflict() {
    const RenamePlan* plan = m_planMarks->Current();
    if (!plan) return;
    for (size_t row = 0; row < plan->Rows.size() && row < m_files.RowCount(); ++row) {
        if (!Fails(plan->Rows[row].Result) || !m_files.Status(row).empty()) continue;
        const QModelIndex cell = m_model->index(static_cast<int>(row), 0);
        m_listView->setCurrentIndex(cell);
        m_listView->selectionModel()->select(cell,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_listView->scrollTo(cell);
        m_listView->setFocus();
        return;
    }
}

bool MainWindow::ConfirmConflicts(const RenameOptions& options) {
    const std::shared_ptr<const RenamePlan> plan = m_planMarks->PlanNow(m_files, options, m_nameContext);
    ShowPlanMarks();
    if (plan->Failing == 0 || !SettingsFile(m_settingsPath).Read(settings::kAskOnConflicts)) return true;
    const QString question =
        ToQ(FormatText(DirectText(texts::kRenameOthersQuestion), {std::to_string(plan->Failing)}));
    if (MessageBox::Question(this, QStringLiteral("Norvanta"), question) == QMessageBox::Yes) return true;
    JumpToFirstConflict();
    return false;
}

bool MainWindow::ShowsCustomNames() const {
    return m_pages->currentIndex() == kTextModePageIndex || m_files.CustomNamesInUse();
}

RowNameFunction MainWindow::ShownNewNames(const RenameOptions& options) const {
    return ListNewNames(m_files, options, m_nameContext, ShowsCustomNames());
}

std::string MainWindow::NewNameForRow(size_t row) {
    if (row >= m_files.RowCount()) return {};
    if (!m_paintNames || m_paintCustomNames != ShowsCustomNames()) {
        const RenameOptions options = ReadRenameOptions();
        m_paintNames = ShownNewNames(options);
        if (m_planMarks) m_planMarks->Request(m_files, options, m_nameContext);
        m_paintCustomNames = ShowsCustomNames();
        ++m_paintGeneration;
        // The snapshot serves one pass of painting; the next event sees the controls again.
        QTimer::singleShot(0, this, [this] {
            m_paintNames = nullptr;
            ++m_paintGeneration;
        });
    }
    // The text and the colour of a cell are asked one after the other: compute once for both.
    if (m_memoRow == row && m_memoGeneration == m_paintGeneration) return m_memoName;
    m_memoName = m_paintNames(row, std::string(m_files.Path(row)), m_files.IsChecked(row));
    // A clash the run resolves shows the numbered name it will give.
    if (const RenamePlan* plan = m_planMarks ? m_planMarks->Current() : nullptr;
        plan && row < plan->Rows.size() && plan->Rows[row].Numbered)
        m_memoName = plan->Names[row];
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
