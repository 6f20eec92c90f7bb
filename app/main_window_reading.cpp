// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what the new names need of the files' content (picture, audio and video tags,
// digests) on a worker: the list paints from what is read, shows the other rows as pending, and
// the run waits until every checked row's name is known.
#include "app/list_panel.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "app/metadata_warmer.h"
#include "app/plan_marks.h"
#include "config/text_registry.h"
#include "filelist/row_names.h"
#include "rename/rename_file_list.h"
#include "rules/new_name.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace norvanta {

namespace {

MainWindow::ContentReadHook& ReadHook() {
    static MainWindow::ContentReadHook hook;
    return hook;
}

} // namespace

void MainWindow::SetContentReadHook(ContentReadHook hook) {
    ReadHook() = std::move(hook);
}

NameContext MainWindow::ContentReadingContext() const {
    // The readers the shown names may not use: here on the worker, with the flag that stops a digest.
    NameContext context = m_nameContext;
    const NameContext readers;
    context.ReadMetadata = readers.ReadMetadata;
    context.ReadPictureInfo = readers.ReadPictureInfo;
    context.ReadHash = [cancel = &m_contentReader->CancelFlag()](const std::string& path, HashKind kind) {
        return CachedFileHash(path, kind, cancel);
    };
    return context;
}

bool MainWindow::ReadingFor(const RenameOptions& options) const {
    return m_readOptions && m_readRevision == m_files.Revision() && *m_readOptions == options;
}

void MainWindow::NoteNamePending(size_t row, const RenameOptions& options) {
    // Once for each state of the options and the list. A state read already whose rows are still
    // pending (the reading was stopped, or a file changed since) is not read again by itself, or
    // a file that keeps changing would be read for ever: the run asks for it.
    if (m_readCheckGeneration != m_paintGeneration) {
        m_readCheckGeneration = m_paintGeneration;
        if (!ReadingFor(options)) ReadContentForNames(options);
    }
    if (m_contentReading == ContentReading::Running) m_contentReader->Prefer(row);
}

void MainWindow::ReadContentForNames(const RenameOptions& options) {
    m_readOptions = options;
    m_readRevision = m_files.Revision();
    m_contentReading = ContentReading::Running;
    m_readDone = 0;
    m_readTotal = static_cast<qint64>(m_files.RowCount());
    auto rows = std::make_shared<const std::vector<RenameRow>>(RenameRowsOf(m_files));
    NameContext context = ContentReadingContext();
    context.RowCount = static_cast<int64_t>(rows->size());
    // Only what the names ask for is read: the rows' names are computed there, and thrown away.
    RowNameFunction names = ComputedNewNames(options, std::move(context),
                                             [rows](size_t row) { return (*rows)[row].Path.String(); });
    m_contentReader->StartJob(rows->size(), [rows, names = std::move(names),
                                             hook = ReadHook()](size_t row, const std::atomic<bool>&) {
        const RenameRow& listed = (*rows)[row];
        // A hand-given name needs nothing of the file; an unchecked row keeps its name.
        if (listed.CustomName || !listed.Checked) return;
        const std::string path = listed.Path.String();
        if (hook) hook(path);
        names(row, path, listed.Checked);
    });
    m_readStarted.start();
    if (!m_readClock) {
        m_readClock = new QTimer(this);
        connect(m_readClock, &QTimer::timeout, this, &MainWindow::ShowReadingProgress);
    }
    m_readClock->start(100);
    ShowRenameAvailable();
}

void MainWindow::ContentReadProgress(qint64, qint64) {
    // What is in shows at once; the plan waits for the whole list.
    ForgetShownNames();
    m_listPanel->Model()->Repaint();
}

void MainWindow::ShowReadingProgress() {
    if (m_contentReading != ContentReading::Running) {
        m_readClock->stop();
        return;
    }
    // A reading over within a moment shows no progress at all.
    if (m_readStarted.elapsed() < 200) return;
    m_readDone = m_contentReader->Done();
    m_readTotal = m_contentReader->Total();
    m_progressBar->setRange(0, 1000);
    m_progressBar->setValue(static_cast<int>(m_readDone * 1000 / std::max<qint64>(m_readTotal, 1)));
    m_progressBar->setVisible(true);
    m_stopReadingButton->setText(ToQ(Text(texts::kStopReading)));
    m_stopReadingButton->setVisible(true);
    m_statusPanel->setText(ToQ(
        FormatText(Text(texts::kReadingFiles), {std::to_string(m_readDone), std::to_string(m_readTotal)})));
    m_statusShowsReading = true;
}

void MainWindow::ContentRead() {
    m_contentReading = ContentReading::Done;
    HideReadingProgress();
    // Every name is known now: the plan and the text page's lines take them.
    if (m_planMarks) m_planMarks->Replan();
    ForgetShownNames();
    m_listPanel->Model()->Repaint();
    if (m_textMode && m_textMode->TextPageActive()) AddFileNameToMemo();
    ShowRenameAvailable();
}

void MainWindow::StopReadingClick() {
    if (m_contentReading != ContentReading::Running) return;
    m_contentReader->Cancel();
    m_contentReading = ContentReading::Stopped;
    HideReadingProgress();
    const qint64 left = std::max<qint64>(m_readTotal - m_readDone, 0);
    m_statusPanel->setText(ToQ(FormatText(Text(texts::kReadingStopped), {std::to_string(left)})));
    // The plan marks what is known; the rest stays pending.
    if (m_planMarks) m_planMarks->Replan();
    ForgetShownNames();
    m_listPanel->Model()->Repaint();
    ShowRenameAvailable();
}

void MainWindow::DropStaleReading() {
    if (m_contentReading != ContentReading::Running || !m_paintOptions || ReadingFor(*m_paintOptions)) return;
    // The names shown now need none of it: rename is offered again, and the plan asks for what
    // rows off the screen may still need.
    m_contentReader->Cancel();
    m_contentReading = ContentReading::Idle;
    m_readOptions.reset();
    HideReadingProgress();
    ShowRenameAvailable();
}

void MainWindow::HideReadingProgress() {
    if (m_readClock) m_readClock->stop();
    m_readDone = m_contentReader->Done();
    m_readTotal = m_contentReader->Total();
    m_progressBar->setVisible(false);
    m_stopReadingButton->setVisible(false);
    // The counts again in place of the progress (nothing else said meanwhile is overwritten).
    if (m_statusShowsReading) StatusBarCheckedCount(m_files.RowCount(), m_files.CheckedCount());
    m_statusShowsReading = false;
}

void MainWindow::ShowRenameAvailable() {
    const bool available = m_contentReading != ContentReading::Running;
    if (QAction* rename = findChild<QAction*>(QStringLiteral("MenuRename"))) rename->setEnabled(available);
    if (auto* button = findChild<QToolButton*>(QStringLiteral("ToolButtonRename")))
        button->setEnabled(available);
}

bool MainWindow::NamesKnownForRun(const RenamePlan& plan, const RenameOptions& options) {
    const size_t pending = CountPending(plan);
    if (pending == 0) return true;
    // Read again what is missing (the reading was stopped, or files changed since), and run once
    // it is in: the preview is the run.
    if (m_contentReading != ContentReading::Running) ReadContentForNames(options);
    m_statusPanel->setText(ToQ(FormatText(DirectText(texts::kNamesNotKnown), {std::to_string(pending)})));
    return false;
}

void MainWindow::ReadColumnMetadata(size_t row) {
    // Once for each state of the list: a file that keeps changing is not read for ever.
    if (m_columnReadRevision != m_files.Revision()) {
        m_columnReadRevision = m_files.Revision();
        // The rows painted only: a column does not read a whole list of files.
        m_columnReader->StartAsked(m_files.FileList());
    }
    m_columnReader->Prefer(row);
}

bool MainWindow::MetadataKnown() const {
    for (size_t row = 0; row < m_files.RowCount(); ++row)
        if (!KnownMediaMetadata(std::string(m_files.Path(row)))) return false;
    return true;
}

bool MainWindow::ReadingNames() const {
    return m_contentReading == ContentReading::Running;
}

} // namespace norvanta
