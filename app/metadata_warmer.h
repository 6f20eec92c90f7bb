// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads files off the GUI thread for the window: their metadata before a sort, and whatever the
// rows' new names need of their content (tags, digests) while the list shows them as pending.

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace norvanta {

// One worker thread that goes over the items of a job in order, those asked for by Prefer first,
// so that the window keeps painting meanwhile. The readers keep what they read in their caches,
// where the window finds it. A new job takes over once the item being read is done (a digest of
// a big file is not thrown away for a keystroke); Cancel stops at once where the reader watches
// the flag.
class MetadataWarmer : public QObject {
    Q_OBJECT
public:
    // Reads one item; `cancel` is set when the reading is to stop.
    using ReadItem = std::function<void(size_t item, const std::atomic<bool>& cancel)>;

    explicit MetadataWarmer(QObject* parent = nullptr);
    ~MetadataWarmer() override;

    // Reads the metadata of these files; a reading under way gives way.
    void Start(std::vector<std::string> paths);
    // Reads items 0 to count - 1 with `read`; a reading under way gives way. With `askedOnly`
    // only the items Prefer asks for are read, as they are asked (the rows painted), and the job
    // goes on until the next one.
    void StartJob(size_t count, ReadItem read, bool askedOnly = false);
    // Reads the metadata of these files as Prefer asks for them.
    void StartAsked(std::vector<std::string> paths);
    // Reads this item of the job under way next.
    void Prefer(size_t item);
    void Cancel();
    bool Running() const { return m_running; }
    // How many items of the job under way are read, of how many.
    qint64 Done() const { return m_done.load(std::memory_order_relaxed); }
    qint64 Total() const { return m_total.load(std::memory_order_relaxed); }
    // The flag the job's readers watch (set by Cancel and by the end of the window).
    const std::atomic<bool>& CancelFlag() const { return m_cancel; }

signals:
    // Now and then while reading (some items are in), and once with done == total.
    void Progress(qint64 done, qint64 total);
    // Every item was read (never sent for a cancelled reading).
    void Finished();

private:
    struct Job {
        uint64_t Id = 0;
        size_t Count = 0;
        ReadItem Read;
        bool AskedOnly = false;
    };
    void Run();
    void RunJob(const Job& job);
    // Queued to the GUI thread; reports of a job given up are dropped there.
    void Report(uint64_t id, qint64 done, qint64 total, bool finished);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;
    std::deque<size_t> m_preferred;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<uint64_t> m_latest{0};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    bool m_running = false;
    std::thread m_worker;
};

} // namespace norvanta
