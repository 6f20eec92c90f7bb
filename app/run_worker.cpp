// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_worker.h"

#include <utility>

namespace norvanta {

RunWorker::RunWorker(QObject* parent) : QObject(parent) {
    m_updates.setInterval(kUpdateMs);
    connect(&m_updates, &QTimer::timeout, this, &RunWorker::Advanced);
}

RunWorker::~RunWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // A question left open is answered no: the job then ends without moving anything.
        m_ask = nullptr;
        m_answered = true;
        m_answer = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void RunWorker::Start(Job job) {
    if (m_running) return;
    if (m_thread.joinable()) m_thread.join();
    m_stop = false;
    m_done = 0;
    m_total = 0;
    {
        std::lock_guard lock(m_mutex);
        m_moved.clear();
        m_ask = nullptr;
        m_jobDone = false;
    }
    m_running = true;
    m_updates.start();
    const uint64_t id = ++m_job;
    m_thread = std::thread([this, id, job = std::move(job)] {
        RunControl control;
        control.Stop = &m_stop;
        control.RowMoved = [this](size_t row) {
            std::lock_guard lock(m_mutex);
            m_moved.push_back(row);
        };
        job(control, [this](size_t done, size_t total) {
            m_total.store(total, std::memory_order_relaxed);
            m_done.store(done, std::memory_order_relaxed);
        });
        {
            std::lock_guard lock(m_mutex);
            m_jobDone = true;
        }
        m_wake.notify_all();
        // Queued: handled on the window's thread, and dropped with this object if it is gone.
        QMetaObject::invokeMethod(
            this, [this, id] { JobEnded(id); }, Qt::QueuedConnection);
    });
}

void RunWorker::Stop() {
    if (m_running) m_stop = true;
}

std::vector<size_t> RunWorker::TakeMovedRows() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_moved, {});
}

void RunWorker::Wait() {
    if (!m_running) return;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ask || m_jobDone; });
            if (!m_ask) break;
        }
        Answer();
    }
    if (m_thread.joinable()) m_thread.join();
    JobEnded(m_job);
}

bool RunWorker::AskOnWindow(std::function<bool()> ask) {
    std::unique_lock lock(m_mutex);
    if (m_stop) return false;
    m_ask = std::move(ask);
    m_answered = false;
    // Queued for a window that goes on; Wait answers it itself.
    QMetaObject::invokeMethod(this, &RunWorker::Answer, Qt::QueuedConnection);
    m_wake.notify_all();
    m_wake.wait(lock, [this] { return m_answered; });
    return m_answer;
}

void RunWorker::Answer() {
    std::function<bool()> ask;
    {
        std::lock_guard lock(m_mutex);
        if (!m_ask) return;
        ask = std::exchange(m_ask, nullptr);
    }
    const bool answer = ask();
    {
        std::lock_guard lock(m_mutex);
        m_answer = answer;
        m_answered = true;
    }
    m_wake.notify_all();
}

void RunWorker::JobEnded(uint64_t job) {
    // The end of a job waited for is told once; a later job's is not taken for it.
    if (job != m_job || !m_running) return;
    if (m_thread.joinable()) m_thread.join();
    m_updates.stop();
    m_running = false;
    // What the last interval moved is shown before the end.
    emit Advanced();
    emit Finished();
}

} // namespace norvanta
