// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/handoff.h"

#include "base/path_text.h"
#include "platform/handoff_channel.h"

#include <QLoggingCategory>

#include <cerrno>

namespace norvanta {

namespace {

// The channel's reports go to the debug output only, which is off unless asked for with
// QT_LOGGING_RULES="norvanta.handoff.debug=true": a normal start prints nothing.
Q_LOGGING_CATEGORY(lcHandoff, "norvanta.handoff", QtInfoMsg)

void Debug(const std::string& line) {
    qCDebug(lcHandoff).noquote() << QString::fromStdString(line);
}

} // namespace

std::string HandoffServerName() {
    Result<std::string> path = HandoffSocketPath();
    if (!path) {
        Debug(path.error().Message);
        return {};
    }
    return *path;
}

bool IsRestart(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    std::string first = args.front();
    // std::tolower is undefined for negative values, which a plain char of a UTF-8 argument can
    // have, hence the cast to unsigned char.
    for (char& c : first)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return first == "/restart";
}

bool HandOffToRunningInstance(const std::vector<std::string>& args, const std::string& socketPath) {
    if (socketPath.empty()) return false;
    const Result<void> sent = SendHandoff(socketPath, AbsoluteHandoffPaths(args, WorkingFolder()));
    // No window yet (or only a socket left by a killed one) is the usual first start.
    if (!sent && sent.error().Code != ENOENT && sent.error().Code != ECONNREFUSED)
        Debug(sent.error().Message);
    return sent.has_value();
}

HandoffServer::HandoffServer(QObject* parent) : QObject(parent) {}

HandoffServer::~HandoffServer() {
    // Stops the reading thread before anything it could call goes away.
    m_listener.reset();
}

bool HandoffServer::Listen(const std::string& socketPath) {
    if (m_listener) return true;
    if (socketPath.empty()) return false;
    HandoffLimits limits;
    limits.Diagnostic = Debug;
    auto received = [this](std::vector<std::string> paths) {
        QMetaObject::invokeMethod(
            this, [this, paths = std::move(paths)] { emit PathsReceived(paths); }, Qt::QueuedConnection);
    };
    Result<std::unique_ptr<HandoffListener>> listener =
        HandoffListener::Listen(socketPath, std::move(received), std::move(limits));
    if (!listener) {
        Debug(listener.error().Message);
        return false;
    }
    m_listener = std::move(*listener);
    m_listener->RemoveOnTerminationSignals();
    return true;
}

} // namespace norvanta
