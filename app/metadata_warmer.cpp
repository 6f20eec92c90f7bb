// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/metadata_warmer.h"

#include "metadata/media_metadata.h"

#include <chrono>
#include <memory>

namespace norvanta {

// The thread starts here and enters Run at once; m_worker is declared last in the class, so the
// mutex, the condition and the flags exist before it reads them.
MetadataWarmer::MetadataWarmer(QObject* parent) : QObject(parent), m_worker([this] { Run(); }) {}

MetadataWarmer::~MetadataWarmer() {
    {
        // Under the lock, so the worker cannot test its condition, miss this change and then sleep
        // through the notify, which would leave the join below waiting for ever.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_cancel = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void MetadataWarmer::Start(std::vector<std::string> paths) {
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(paths));
    StartJob(shared->size(),
             [shared](size_t item, const std::atomic<bool>&) { CachedMediaMetadata((*shared)[item]); });
}

void MetadataWarmer::StartAsked(std::vector<std::string> paths) {
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(paths));
    StartJob(
        shared->size(),
        [shared](size_t item, const std::atomic<bool>&) { CachedMediaMetadata((*shared)[item]); }, true);
}

// Call this, Prefer and Cancel from the GUI thread: m_running is a plain bool used without the
// lock, and the queued report sets it there too.
void MetadataWarmer::StartJob(size_t count, ReadItem read, bool askedOnly) {
    m_running = true;
    m_done = 0;
    m_total = static_cast<qint64>(count);
    {
        std::lock_guard lock(m_mutex);
        // The new number no longer matches the running job's, which ends RunJob at its next check;
        // a job still waiting is replaced unread. m_cancel is left alone, so the item under way is
        // finished.
        m_pending = Job{++m_latest, count, std::move(read), askedOnly};
        m_preferred.clear();
    }
    m_wake.notify_one();
}

void MetadataWarmer::Prefer(size_t item) {
    if (!m_running) return;
    {
        std::lock_guard lock(m_mutex);
        // A screen of rows at most: older wishes were scrolled past.
        if (m_preferred.size() >= 256) m_preferred.pop_front();
        m_preferred.push_back(item);
    }
    m_wake.notify_one();
}

void MetadataWarmer::Cancel() {
    m_running = false;
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    m_preferred.clear();
    m_cancel = true;
    // Progress and Finished of the cancelled job may be queued already; the new number makes
    // Report drop them.
    ++m_latest;
    m_wake.notify_one();
}

void MetadataWarmer::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop) return;
        const Job job = std::move(*m_pending);
        m_pending.reset();
        // Cleared only once the next job is taken, so the cancelled one cannot miss it.
        m_cancel = false;
        lock.unlock();
        RunJob(job);
        lock.lock();
    }
}

void MetadataWarmer::RunJob(const Job& job) {
    using Clock = std::chrono::steady_clock;
    const qint64 total = static_cast<qint64>(job.Count);
    std::vector<bool> read(job.Count, false);
    // Set again, since the job before may have stored its own count after StartJob reset it.
    m_done = 0;
    m_total = total;
    size_t next = 0;
    size_t done = 0;
    size_t reported = 0;
    auto last = Clock::now();
    while (done < job.Count) {
        // A newer job, or a cancel, ends this one between items.
        if (m_cancel.load(std::memory_order_relaxed) || m_latest.load() != job.Id) return;
        std::optional<size_t> item;
        {
            std::unique_lock lock(m_mutex);
            // Nothing asked for: what was read shows, then wait for a wish, the next job or the end.
            if (job.AskedOnly && m_preferred.empty() && done != reported) {
                reported = done;
                Report(job.Id, static_cast<qint64>(done), total, false);
            }
            if (job.AskedOnly)
                m_wake.wait(lock, [&] {
                    return m_stop || m_pending || m_cancel.load() || m_latest.load() != job.Id ||
                           !m_preferred.empty();
                });
            if (m_stop || m_pending || m_cancel.load() || m_latest.load() != job.Id) return;
            while (!m_preferred.empty() && !item) {
                // In the order asked: a paint asks from the top row down.
                const size_t wanted = m_preferred.front();
                m_preferred.pop_front();
                if (wanted < job.Count && !read[wanted]) item = wanted;
            }
        }
        if (!item && job.AskedOnly) continue; // asked for already
        if (!item) {
            // The cursor only moves forward, past items read as wishes: of 4 items with 2 read
            // first, the rest come as 0, 1, 3. As done is below Count, an unread item is left and
            // the cursor stops on it.
            while (next < job.Count && read[next])
                ++next;
            item = next;
        }
        job.Read(*item, m_cancel);
        if (m_cancel.load()) return; // what was cut short is not in
        read[*item] = true;
        ++done;
        m_done = static_cast<qint64>(done);
        if (Clock::now() - last > std::chrono::milliseconds(50)) {
            last = Clock::now();
            reported = done;
            Report(job.Id, static_cast<qint64>(done), total, false);
        }
    }
    // An empty job comes straight here and still finishes, with 0 of 0.
    Report(job.Id, total, total, true);
}

void MetadataWarmer::Report(uint64_t id, qint64 done, qint64 total, bool finished) {
    // Queued: handled on the GUI thread, and dropped with this object if it is gone.
    QMetaObject::invokeMethod(
        this,
        [this, id, done, total, finished] {
            // Tested before m_running is cleared, or the end of an older job would mark a newer
            // one as over and Prefer would ignore its rows.
            if (id != m_latest.load()) return;
            emit Progress(done, total);
            if (!finished) return;
            m_running = false;
            emit Finished();
        },
        Qt::QueuedConnection);
}

} // namespace norvanta
