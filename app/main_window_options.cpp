// SPDX-License-Identifier: GPL-3.0-or-later
// The option pages: reading them into RenameOptions, the reset, profiles and the controls that
// act on each other.
#include "app/dialogs.h"
#include "app/list_panel.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/pages/option_page.h"
#include "app/pages/replace_page.h"
#include "app/pages/script_page.h"
#include "app/pages/text_mode_page.h"
#include "app/plan_marks.h"
#include "config/input_history.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "filelist/row_names.h"
#include "rules/new_name.h"
#include "rules/option_check.h"
#include "rules/script_rule.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <cstring>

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

// The profile file's order: a radio group's last ticked button wins when it is read back.
Profile InKeyOrder(const Profile& read) {
    // The result has one entry per key of the table, in table order. A key that no page reported
    // gets an entry with an empty value, and an entry whose name the table lacks is dropped.
    Profile profile;
    for (const ProfileKey& key : ProfileKeys()) {
        const ProfileEntry* entry = read.Find(key.Name);
        profile.Entries.push_back(entry ? *entry : ProfileEntry{std::string(key.Name), key.Kind, {}, false});
    }
    return profile;
}

} // namespace

Profile MainWindow::PagesProfile() const {
    Profile read;
    for (const OptionPage* page : m_optionPages)
        page->Read(read);
    return read;
}

// Gives the first page that owns the name, or null when none does; ApplyProfileEntries passes over
// such entries.
OptionPage* MainWindow::PageOf(std::string_view name) const {
    for (OptionPage* page : m_optionPages)
        if (page->Owns(name)) return page;
    return nullptr;
}

// The kDeleteSpinEdits entries are taken from the raw read and appended after the keyed ones, with
// "0" for one that is missing. CurrentProfile leaves this step out, so these appended entries
// belong to the live options and not to an exported profile.
Profile MainWindow::OptionSnapshot() const {
    const Profile read = PagesProfile();
    Profile snapshot = InKeyOrder(read);
    for (const std::string_view name : kDeleteSpinEdits) {
        const ProfileEntry* entry = read.Find(name);
        snapshot.Entries.push_back(entry ? *entry
                                         : ProfileEntry{std::string(name), ProfileKind::Spin, "0", false});
    }
    return snapshot;
}

RenameOptions MainWindow::ReadRenameOptions() const {
    // Entries are applied on top of the defaults, so an option that no entry touches keeps its
    // default value.
    RenameOptions options = DefaultRenameOptions();
    // The window's drop-downs hold only items the table knows, so this cannot fail.
    [[maybe_unused]] const Result<> applied =
        ApplyProfile(OptionSnapshot(), options, m_language.AsTextLookup());
    assert(applied);
    return options;
}

void MainWindow::ResetRenameOption() {
    RenameOptions options = ReadRenameOptions();
    // The options make a round trip: read from the controls, reset in place, turned back into
    // control values and handed to each page. The namespace qualifier is needed because this
    // method hides the free function of the same name.
    norvanta::ResetRenameOption(options);
    const Profile reset = OptionControlsFromOptions(options, m_language.AsTextLookup());
    for (OptionPage* page : m_optionPages)
        page->Reset(reset);
    UpdateFileName();
}

void MainWindow::MenuResetClick() {
    ResetRenameOption();
}

void MainWindow::UpdateFileName() {
    ForgetShownNames();
    // The lines show the names under the options as they are now.
    if (m_textMode && m_textMode->TextPageActive()) AddFileNameToMemo();
    UpdateListViewCount();
    ShowOptionProblem(ReadRenameOptions());
}

// A rule that cannot work is shown where the user looks: in red on the status bar and on the
// box it comes from. The new names are computed without it.
bool MainWindow::ShowOptionProblem(const RenameOptions& options) {
    const Result<void> checked = CheckRenameOptions(options, m_language.AsTextLookup());
    const QString message = checked ? QString() : ToQ(checked.error().Message);
    // The find box shows a find pattern's problem; the script page shows the script's itself.
    const bool onFindBox = !checked && FirstInvalidFindLine(options).has_value();
    const bool wasShown = m_replacePage->ShowProblem(onFindBox ? message : QString());
    m_statusPanel->setStyleSheet(checked ? QString() : QStringLiteral("color: red;"));
    if (!checked)
        m_statusPanel->setText(message);
    else if (wasShown)
        UpdateStatusBar(QString()); // the counts again in place of the mended problem
    return checked.has_value();
}

// Dropping the function forces NewNameForRow to read the options again, and the new generation
// outdates the remembered name even for the same row: a memo from generation 7 no longer matches
// once the counter is 8.
void MainWindow::ForgetShownNames() {
    m_paintNames = nullptr;
    ++m_paintGeneration;
}

void MainWindow::ShowPlanMarks() {
    ForgetShownNames();
    m_listPanel->Model()->Repaint();
    const size_t conflicts = ConflictCount();
    ShowScriptProblem(m_planMarks->Current());
    // Rows never painted may wait for their files too.
    if (const RenamePlan* plan = m_planMarks->Current(); plan && m_paintOptions && CountPending(*plan) > 0)
        for (size_t row = 0; row < plan->Rows.size(); ++row)
            if (plan->Rows[row].Reason == RowReason::ContentPending) {
                NoteNamePending(row, *m_paintOptions);
                break;
            }
    m_conflictsLabel->setVisible(conflicts > 0);
    if (conflicts > 0)
        m_conflictsLabel->setText(
            ToQ(FormatText(CountText(texts::kConflicts, conflicts), {std::to_string(conflicts)})));
    ShowHandGivenNames();
}

bool MainWindow::PlanReady() const {
    return m_planMarks && m_planMarks->Current();
}

size_t MainWindow::ConflictCount() const {
    const RenamePlan* plan = m_planMarks ? m_planMarks->Current() : nullptr;
    return plan ? CountConflicts(*plan) : 0;
}

void MainWindow::ShowHandGivenNames() {
    const size_t count = m_files.CustomNameCount();
    m_handGivenLabel->setVisible(count > 0);
    m_dropHandGivenLabel->setVisible(count > 0);
    if (count == 0) return;
    m_handGivenLabel->setText(
        ToQ(FormatText(CountText(texts::kHandGivenNames, count), {std::to_string(count)})));
    m_dropHandGivenLabel->setText(ToQ(Text(texts::kDropHandGivenNames)));
}

void MainWindow::DropHandGivenNames() {
    if (m_files.CustomNameCount() == 0) return;
    m_files.ClearCustomNames();
    m_files.SetCustomNamesInUse(false);
    // The text page's lines become the computed names again.
    if (m_textMode->RefillLines()) ShowTextModeLines();
    ForgetShownNames();
    UpdateListViewCount();
    ShowHandGivenNames();
}

// The script page names the first row its script fails, with the line when Lua gives one.
void MainWindow::ShowScriptProblem(const RenamePlan* plan) {
    // No plan yet says nothing new: the last one's problem stays until the next plan is in.
    if (!plan) return;
    size_t row = kNoOtherRow;
    for (const auto& [failed, name] : plan->ScriptFailures)
        row = std::min(row, failed);
    if (row == kNoOtherRow || row >= m_files.RowCount()) {
        m_scriptPage->ShowRowProblem({}, 0);
        return;
    }
    const std::string failed = plan->ReasonDetail(row);
    const int line = static_cast<ScriptFailure>(FailedNameKind(failed)) == ScriptFailure::Error
                         ? ScriptProblemOf(FailedNameDetail(failed)).Line
                         : 0;
    const std::string name(SplitFileName(m_files.Path(row)).FileName);
    const std::string reason = RowReasonText(plan->Rows[row], m_language.AsTextLookup(), failed);
    m_scriptPage->ShowRowProblem(
        ToQ(FormatText(Text(texts::kScriptRowProblem), {std::to_string(row + 1), name, reason})), line);
}

void MainWindow::JumpToFirstConflict() {
    const RenamePlan* plan = m_planMarks->Current();
    if (!plan) return;
    for (size_t row = 0; row < plan->Rows.size() && row < m_files.RowCount(); ++row) {
        if (!IsConflict(*plan, row)) continue;
        m_listPanel->ShowRow(row);
        return;
    }
}

bool MainWindow::ConfirmConflicts(size_t conflicts, size_t firstConflict) {
    const QString question = ToQ(
        FormatText(DirectCountText(texts::kRenameOthersQuestion, conflicts), {std::to_string(conflicts)}));
    if (MessageBox::Question(this, QStringLiteral("Norvanta"), question) == QMessageBox::Yes) return true;
    if (firstConflict < m_files.RowCount()) m_listPanel->ShowRow(firstConflict);
    return false;
}

void MainWindow::FollowNameState(const RenameOptions& options) {
    if (m_randomOptions && *m_randomOptions == options && m_randomRevision == m_files.Revision()) return;
    m_randomOptions = options;
    m_randomRevision = m_files.Revision();
    DrawRandomNames();
}

void MainWindow::DrawRandomNames() {
    m_nameContext.RandomText = StableRandomNames(NewRandomSeed());
    if (m_textMode) m_textMode->SetNameContext(m_nameContext);
    if (m_planMarks) m_planMarks->Replan();
    ForgetShownNames();
}

RowNameFunction MainWindow::ShownNewNames(const RenameOptions& options) const {
    return ListNewNames(m_files, options, m_nameContext);
}

std::string MainWindow::NewNameForRow(size_t row) {
    if (row >= m_files.RowCount()) return {};
    if (!m_paintNames) {
        const RenameOptions options = ReadRenameOptions();
        FollowNameState(options);
        m_paintOptions = options;
        // A reading for other options goes on only if these need it too (the paint tells).
        if (m_contentReading == ContentReading::Running && !ReadingFor(options))
            QTimer::singleShot(0, this, &MainWindow::DropStaleReading);
        m_paintNames = ListNewNames(m_files, options, m_nameContext, false);
        // While files move the plan of the run stands; a second one would double its memory.
        if (m_planMarks && !m_renaming) m_planMarks->Request(m_files, options, m_nameContext);
        ++m_paintGeneration;
        // The snapshot serves one pass of painting; the next event sees the controls again.
        QTimer::singleShot(0, this, &MainWindow::ForgetShownNames);
    }
    // The text and the colour of a cell are asked one after the other: compute once for both.
    if (m_memoRow == row && m_memoGeneration == m_paintGeneration) return m_memoName;
    // The run's name: cut, numbered and hand-given as the plan has it, or as asked until the plan
    // is in (a row the script fails keeps its own name, as the plan then says).
    const std::string path(m_files.Path(row));
    const RenamePlan* plan = m_planMarks ? m_planMarks->Current() : nullptr;
    // A row the plan found waiting shows its name as soon as its file is read; the plan follows
    // when the whole list is.
    if (plan && row < plan->Rows.size() && plan->Rows[row].Reason == RowReason::ContentPending)
        plan = nullptr;
    bool pending = false;
    m_memoName = ShownNewName(plan, row, [&] {
        std::string asked =
            AskedName(row, path, m_files.IsChecked(row), m_files.CustomName(path), m_paintNames);
        pending = IsPendingName(asked);
        return IsFailedName(asked) ? std::string(ShownNewName(asked, path)) : asked;
    });
    m_memoPending = pending;
    m_memoRow = row;
    m_memoGeneration = m_paintGeneration;
    // Its file is read on the worker; the list shows the row as pending meanwhile.
    if (pending && m_paintOptions) NoteNamePending(row, *m_paintOptions);
    return m_memoName;
}

bool MainWindow::NewNamePending(size_t row) {
    NewNameForRow(row);
    return row < m_files.RowCount() && m_memoPending;
}

// ---- Profiles ----

Profile MainWindow::CurrentProfile() const {
    Profile profile = InKeyOrder(PagesProfile());
    // The lines go with the rules only while hand-given names are in force.
    if (ProfileEntry* memo = profile.Find("Memo1")) memo->Text = m_textMode->ProfileText();
    return profile;
}

void MainWindow::ApplyProfileEntries(const Profile& profile) {
    // Entry by entry in the profile's order, as the controls' handlers saw them before.
    const ProfileEntry* lines = nullptr;
    for (const ProfileEntry& entry : profile.Entries) {
        if (entry.Name == "Memo1") lines = &entry;
        if (OptionPage* page = PageOf(entry.Name)) page->Apply(Profile{{entry}});
    }
    UpdateFileName();
    if (!lines || lines->Text.empty() || m_files.RowCount() == 0) return;
    // The lines of the list the profile was saved with: shown as hand-given names, never taken
    // in silence.
    const size_t before = m_files.CustomNameCount();
    m_textMode->ApplyNameEdits(lines->Text);
    if (m_textMode->TextPageActive()) ShowTextModeLines();
    ForgetShownNames();
    UpdateListViewCount();
    const size_t given = m_files.CustomNameCount() - std::min(before, m_files.CustomNameCount());
    if (given > 0)
        MessageBox::Information(
            this, QStringLiteral("Norvanta"),
            ToQ(FormatText(DirectCountText(texts::kProfileNamesShown, given), {std::to_string(given)})));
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

void MainWindow::SaveLastOptions() {
    const Result<> result = norvanta::ExportOption(m_settingsPath, CurrentProfile());
    // Every rename saves them: one box says the folder cannot be written, not one per rename.
    if (result || m_lastOptionsFailureShown) return;
    m_lastOptionsFailureShown = true;
    MessageBox::Critical(this, QStringLiteral("Norvanta"),
                         ToQ(FormatText(DirectText(texts::kWriteFileFailed),
                                        {m_settingsPath, result.error().Code != 0
                                                             ? std::string(std::strerror(result.error().Code))
                                                             : result.error().Message})));
}

bool MainWindow::ImportOption(const std::string& file) {
    const ProfileImport import = norvanta::ImportOption(file, LanguageFileLookup(m_languagePath));
    if (!import.Found) return true;
    ApplyProfileEntries(import.Read);
    if (!import.Ok) {
        MessageBox::Critical(this, QStringLiteral("Norvanta"), ToQ(import.Message));
        return false;
    }
    if (!import.Warning.empty())
        MessageBox::Information(this, QStringLiteral("Norvanta"), ToQ(import.Warning));
    return true;
}

void MainWindow::MenuItemExportOptionClick() {
    const QString proposed = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') +
                             QString::number(QRandomGenerator::global()->bounded(10000, 100000)) +
                             QStringLiteral(".txt");
    const QString path =
        FileDialog::GetSaveFileName(this, ToQ(WithoutMnemonic(DirectText(texts::kMenuItemExportOption))),
                                    proposed, QStringLiteral("Text files (*.txt)"));
    if (!path.isEmpty()) ExportOption(ToPath(path));
}

void MainWindow::MenuItemImportOptionClick() {
    const QString path =
        FileDialog::GetOpenFileName(this, ToQ(WithoutMnemonic(DirectText(texts::kMenuItemImportOption))),
                                    ToQ(DirectText(texts::kFile)) + QStringLiteral(" (*.txt)"));
    if (!path.isEmpty()) ImportOption(ToPath(path));
}

} // namespace norvanta
