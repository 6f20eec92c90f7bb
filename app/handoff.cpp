#include "app/handoff.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace norvanta {
namespace {

// An abstract socket address: a leading zero byte, then the name.
socklen_t MakeAddress(const QString& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const QByteArray bytes = name.toUtf8();
    const size_t length = std::min(static_cast<size_t>(bytes.size()), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, bytes.constData(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

QString HandoffServerName() {
    return QStringLiteral("norvanta-handoff-%1").arg(getuid());
}

bool IsRestart(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    std::string first = args.front();
    for (char& c : first)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return first == "/restart";
}

bool HandOffToRunningInstance(const std::vector<std::string>& args, const QString& serverName) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address;
    const socklen_t length = MakeAddress(serverName, address);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return false;
    }
    std::string text;
    for (const std::string& arg : args)
        text += arg + "|";
    const bool ok = WriteAll(fd, text);
    ::shutdown(fd, SHUT_WR);
    // Wait until the window has read everything and closed its end.
    char byte;
    while (::recv(fd, &byte, 1, 0) > 0) {
    }
    ::close(fd);
    return ok;
}

HandoffServer::HandoffServer(QObject* parent) : QObject(parent) {}

HandoffServer::~HandoffServer() {
    if (m_fd >= 0) ::close(m_fd);
}

bool HandoffServer::Listen(const QString& serverName) {
    if (m_fd >= 0) return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_un address;
    const socklen_t length = MakeAddress(serverName, address);
    // A restarted instance may find the name still held by the old one, which is ending.
    bool bound = false;
    for (int attempt = 0; attempt < 20 && !bound; ++attempt) {
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        if (!bound) ::usleep(100000);
    }
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HandoffServer::Accept);
    return true;
}

void HandoffServer::Accept() {
    for (;;) {
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // The sender writes a short text and closes its side; read it whole.
        std::string text;
        char buffer[4096];
        timeval timeout{2, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        for (;;) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        ::close(client);
        emit TextReceived(text);
    }
}

} // namespace norvanta
