// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's end of the single-instance hand-off: listening, and taking the paths a later start
// sends.

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace norvanta {

class HandoffListener;

// The single-instance hand-off on the Qt side; the channel itself lives in
// platform/handoff_channel. The socket of this desktop session, empty when there is no private
// folder for it (then every start opens its own window).
std::string HandoffServerName();

// Whether the first argument asks for a restarted instance ("/restart", any letter case).
bool IsRestart(const std::vector<std::string>& args);

// A later start: sends the paths, made absolute from this process's working folder, to the
// window of this session. False when no window of this user took them.
bool HandOffToRunningInstance(const std::vector<std::string>& args,
                              const std::string& socketPath = HandoffServerName());

// The receiving side, owned by the main window. The channel reads on its own thread; the paths
// arrive here on the window's thread.
class HandoffServer : public QObject {
    Q_OBJECT
public:
    explicit HandoffServer(QObject* parent = nullptr);
    ~HandoffServer() override;
    // Listens; a restarted instance takes the channel over from the old one, which is ending.
    bool Listen(const std::string& socketPath = HandoffServerName());

signals:
    void PathsReceived(const std::vector<std::string>& paths);

private:
    std::unique_ptr<HandoffListener> m_listener;
};

} // namespace norvanta
