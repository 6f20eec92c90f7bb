// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RunWorker: a rename carried out on a thread of its own, so that the window keeps answering;
// used by the main window's rename command.

#include "base/progress.h"
#include "rename/rename_executor.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace norvanta {

// Runs one job at a time on its own thread: the job moves files and touches nothing of the
// window. The window learns how far it is every kUpdateMs (Advanced), not once per row, and
// Finished once the job has returned; the stop asked for by Stop reaches the job through its
// RunControl.
class RunWorker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(const RunControl& control, const ProgressFunction& progress)>;

    explicit RunWorker(QObject* parent = nullptr);
    // Stops a job under way and waits for it: its journal is then ended, never left half-written.
    ~RunWorker() override;

    void Start(Job job);
    // Waits here for the job under way, answering its questions; Finished is sent before this
    // returns.
    void Wait();
    // Called by the job: runs `ask` on the window's thread and returns its answer to the job,
    // which waits meanwhile. A window going away answers false.
    bool AskOnWindow(std::function<bool()> ask);
    // Asks the job to stop between two moves; Finished follows once it has.
    void Stop();
    bool Running() const { return m_running; }
    bool Stopping() const { return m_running && m_stop.load(); }
    // Rows the job has moved to their new names since the last call.
    std::vector<size_t> TakeMovedRows();
    // The rows settled so far and all rows, as the job last told.
    size_t Done() const { return m_done.load(std::memory_order_relaxed); }
    size_t Total() const { return m_total.load(std::memory_order_relaxed); }

    static constexpr int kUpdateMs = 80;

signals:
    void Advanced();
    void Finished();

private:
    void JobEnded(uint64_t job);
    void Answer();

    std::thread m_thread;
    uint64_t m_job = 0;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    std::atomic<size_t> m_done{0};
    std::atomic<size_t> m_total{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<size_t> m_moved;
    // The job's question to the window, while it waits for the answer.
    std::function<bool()> m_ask;
    bool m_answered = false;
    bool m_answer = false;
    bool m_jobDone = false;
    QTimer m_updates;
};

} // namespace norvanta
