// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The marks the list shows for rows the plan says will fail.

#include "filelist/file_list.h"
#include "rename/rename_plan.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace norvanta {

// What a run of the shown rows would do, computed off the GUI thread so typing never waits for
// it. Each request cancels the one before; `Ready` says the plan of the newest request is in.
class PlanMarks : public QObject {
    Q_OBJECT
public:
    explicit PlanMarks(QObject* parent = nullptr);
    ~PlanMarks() override;

    // Plans the list under these options unless that is what was asked last. The rows are copied
    // only when the list changed since the last copy.
    void Request(const FileListModel& list, const RenameOptions& options, const NameContext& context);
    // A plan made elsewhere of the list as it is, under these options (a run's own, which it
    // asked about): it becomes the current plan.
    void Adopt(const FileListModel& list, const RenameOptions& options, const NameContext& context,
               std::shared_ptr<const RenamePlan> plan);
    // The plan of the newest request; null while it is being computed.
    const RenamePlan* Current() const { return m_plan.get(); }
    // Keeps the current plan for painting and lets go of the copy of the rows it was made from
    // (and of any plan being made): while a run makes its own, one more copy of a million rows
    // is too many. The next request copies the rows again.
    void KeepPlanOnly();
    // Forgets the plan and the copy of the rows (the files on disk changed).
    void Forget();
    // Forgets the plan only: the next request plans again (the disk or the random names changed),
    // from the rows copied already when the list is the same.
    void Replan();

signals:
    void Ready();

private:
    struct Job {
        uint64_t Id = 0;
        std::shared_ptr<const std::vector<RenameRow>> Rows;
        std::function<std::string(size_t, const std::string&, bool)> Names;
        bool ResolveClashes = false;
    };
    bool Unchanged(const FileListModel& list, const RenameOptions& options) const;
    Job MakeJob(const FileListModel& list, const RenameOptions& options, const NameContext& context);
    void Run();
    void Deliver(uint64_t id, std::shared_ptr<const RenamePlan> plan);

    // Patched in place for a change of hand-given names while no job holds it.
    std::shared_ptr<std::vector<RenameRow>> m_rows;
    const FileListModel* m_rowsList = nullptr;
    uint64_t m_rowsRevision = 0;
    std::optional<RenameOptions> m_options;
    bool m_customNamesInUse = false;
    uint64_t m_latest = 0;
    std::shared_ptr<const RenamePlan> m_plan;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};

} // namespace norvanta
