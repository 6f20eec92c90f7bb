#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QSocketNotifier;

namespace norvanta {

// The single-instance hand-off on Linux: the first window listens on a local socket named for the
// user (an abstract Unix socket, so nothing is left on disk); a later start sends its paths there as one text
// ("|" after each path) and ends.
QString HandoffServerName();

// Whether the first argument asks for a restarted instance ("/restart", any letter case).
bool IsRestart(const std::vector<std::string>& args);

// A later start: sends the paths to the running window. False when no window is listening.
bool HandOffToRunningInstance(const std::vector<std::string>& args,
                              const QString& serverName = HandoffServerName());

// The receiving side, owned by the main window.
class HandoffServer : public QObject {
    Q_OBJECT
public:
    explicit HandoffServer(QObject* parent = nullptr);
    ~HandoffServer() override;
    // Listens; a restarted instance takes the name over from the old one, which is ending.
    bool Listen(const QString& serverName = HandoffServerName());

signals:
    void TextReceived(const std::string& text);

private:
    void Accept();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace norvanta
