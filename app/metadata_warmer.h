// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads the metadata of the rows about to be painted ahead of the paint.

#include <QObject>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace norvanta {

// Reads the metadata of every listed file off the GUI thread before a sort by a metadata column,
// so that the sort finds each value cached and the window keeps painting meanwhile.
class MetadataWarmer : public QObject {
    Q_OBJECT
public:
    explicit MetadataWarmer(QObject* parent = nullptr);
    ~MetadataWarmer() override;

    // Reads these files; a reading under way is cancelled first.
    void Start(std::vector<std::string> paths);
    void Cancel();
    bool Running() const { return m_running; }

signals:
    // Now and then while reading, and once with done == total.
    void Progress(qint64 done, qint64 total);
    // Every file was read (never sent for a cancelled reading).
    void Finished();

private:
    void Stop();

    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    uint64_t m_generation = 0;
};

} // namespace norvanta
