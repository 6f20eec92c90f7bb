// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plan_marks.h"

#include "filelist/row_names.h"
#include "rename/rename_file_list.h"

namespace norvanta {

// Computes a rename plan on a worker thread and hands it back to the GUI thread. Request turns the
// list into a numbered job, puts it in the one-place slot m_pending and wakes Run, which plans it
// and queues Deliver. A newer request replaces a waiting job, and Deliver drops a plan whose
// number is out of date. The mutex guards m_pending and m_stop; m_rows, m_options and m_plan are
// used without it and so must stay on the GUI thread.
PlanMarks::PlanMarks(QObject* parent) : QObject(parent), m_worker([this] { Run(); }) {}

// The join must end before the members go, because Run uses them. m_cancel is the flag Run gives
// PlanRename, so a plan under way is told to stop too.
PlanMarks::~PlanMarks() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_cancel = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

// The name context is not compared, so a change there alone plans nothing new until Replan has
// cleared m_options.
bool PlanMarks::Unchanged(const FileListModel& list, const RenameOptions& options) const {
    return m_rows && m_rowsList == &list && m_rowsRevision == list.Revision() && m_options &&
           *m_options == options && m_customNamesInUse == list.CustomNamesInUse();
}

PlanMarks::Job PlanMarks::MakeJob(const FileListModel& list, const RenameOptions& options,
                                  const NameContext& context) {
    // A line typed in text mode changes one row's name: the copy takes that, not the whole list.
    if (m_rows && m_rowsList == &list && m_rowsRevision != list.Revision() && m_rows.use_count() == 1)
        if (const auto changed = list.CustomNameChangesSince(m_rowsRevision)) {
            for (const std::string& path : *changed)
                if (const std::optional<size_t> row = list.FindRow(path); row && *row < m_rows->size()) {
                    const std::string* custom = list.CustomName(path);
                    (*m_rows)[*row].CustomName = custom ? OptionalName(*custom) : OptionalName();
                }
            m_rowsRevision = list.Revision();
        }
    // Also reached when the patch above was not possible: m_rowsRevision is then still old. A new
    // vector is made instead of refilling the old one, which a job may still be reading.
    if (!m_rows || m_rowsList != &list || m_rowsRevision != list.Revision()) {
        m_rows = std::make_shared<std::vector<RenameRow>>(RenameRowsOf(list));
        m_rowsList = &list;
        m_rowsRevision = list.Revision();
    }
    m_options = options;
    m_customNamesInUse = list.CustomNamesInUse();
    m_plan.reset();
    Job job;
    job.Id = ++m_latest;
    job.Rows = m_rows;
    // The copy of the rows, not the list, gives the paths: the list may change meanwhile.
    NameContext rowsContext = context;
    rowsContext.RowCount = static_cast<int64_t>(m_rows->size());
    job.Names = ComputedNewNames(options, std::move(rowsContext),
                                 [rows = m_rows](size_t row) { return (*rows)[row].Path.String(); });
    job.ResolveClashes = options.SameName;
    return job;
}

void PlanMarks::Request(const FileListModel& list, const RenameOptions& options, const NameContext& context) {
    if (Unchanged(list, options)) return;
    Job job = MakeJob(list, options, context);
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(job);
        m_cancel = true;
    }
    m_wake.notify_one();
}

void PlanMarks::Adopt(const FileListModel& list, const RenameOptions& options, const NameContext& context,
                      std::shared_ptr<const RenamePlan> plan) {
    // The returned job is dropped; the call is for its side effects. It refreshes the rows and
    // options, so the same Request finds nothing new, and raises m_latest, so a plan already
    // queued is ignored.
    MakeJob(list, options, context);
    {
        std::lock_guard lock(m_mutex);
        m_pending.reset();
        m_cancel = true;
    }
    m_plan = std::move(plan);
}

void PlanMarks::Replan() {
    m_options.reset();
    m_plan.reset();
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    m_cancel = true;
}

void PlanMarks::KeepPlanOnly() {
    m_rows.reset();
    m_rowsList = nullptr;
    m_options.reset();
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    m_cancel = true;
}

void PlanMarks::Forget() {
    m_rows.reset();
    m_options.reset();
    m_plan.reset();
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    m_cancel = true;
}

void PlanMarks::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop) return;
        Job job = std::move(*m_pending);
        m_pending.reset();
        // Cleared under the same lock that took the job: a Request arriving later sets it again,
        // and that must not be overwritten.
        m_cancel = false;
        lock.unlock();
        PlanSettings settings;
        settings.Cancel = &m_cancel;
        auto plan = std::make_shared<const RenamePlan>(
            PlanRename(*job.Rows, job.Names, job.ResolveClashes, settings));
        if (!plan->Cancelled)
            // Queued: delivered on the GUI thread, and dropped with this object if it is gone.
            QMetaObject::invokeMethod(
                this, [this, id = job.Id, plan] { Deliver(id, plan); }, Qt::QueuedConnection);
        lock.lock();
    }
}

void PlanMarks::Deliver(uint64_t id, std::shared_ptr<const RenamePlan> plan) {
    // With requests 4 and 5 made, plan 4 may already be queued when 5 raises m_latest; 4 is not 5,
    // so it is dropped.
    if (id != m_latest) return;
    m_plan = std::move(plan);
    emit Ready();
}

} // namespace norvanta
