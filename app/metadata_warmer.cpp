// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/metadata_warmer.h"

#include "metadata/media_metadata.h"

#include <chrono>

namespace norvanta {

MetadataWarmer::MetadataWarmer(QObject* parent) : QObject(parent) {}

MetadataWarmer::~MetadataWarmer() {
    Stop();
}

void MetadataWarmer::Stop() {
    m_cancel = true;
    if (m_worker.joinable()) m_worker.join();
    m_cancel = false;
    m_running = false;
}

void MetadataWarmer::Cancel() {
    Stop();
    // Reports already queued by the cancelled reading are dropped by their generation.
    ++m_generation;
}

void MetadataWarmer::Start(std::vector<std::string> paths) {
    Cancel();
    m_running = true;
    const uint64_t generation = m_generation;
    m_worker = std::thread([this, generation, paths = std::move(paths)] {
        using Clock = std::chrono::steady_clock;
        const qint64 total = static_cast<qint64>(paths.size());
        auto last = Clock::now();
        const auto report = [this, generation](qint64 done, qint64 all, bool finished) {
            // Queued: handled on the GUI thread, and dropped with this object if it is gone.
            QMetaObject::invokeMethod(
                this,
                [this, generation, done, all, finished] {
                    if (generation != m_generation) return;
                    emit Progress(done, all);
                    if (!finished) return;
                    m_running = false;
                    if (m_worker.joinable()) m_worker.join();
                    emit Finished();
                },
                Qt::QueuedConnection);
        };
        for (qint64 i = 0; i < total; ++i) {
            if (m_cancel.load(std::memory_order_relaxed)) return;
            CachedMediaMetadata(paths[static_cast<size_t>(i)]);
            if (Clock::now() - last > std::chrono::milliseconds(50)) {
                last = Clock::now();
                report(i + 1, total, false);
            }
        }
        report(total, total, true);
    });
}

} // namespace norvanta
