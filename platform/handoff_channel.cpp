// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/handoff_channel.h"

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "platform/program_location.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace norvanta {

namespace {

using Clock = std::chrono::steady_clock;

// The byte the window sends back once it has taken a message.
constexpr char kTaken = '+';

std::string SystemMessage(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Uses lstat, so a symbolic link fails the folder test even when it leads to a private folder. Any
// permission bit for group or others also fails: mode 0700 passes, 0750 does not.
bool IsPrivateFolderOfUser(const std::string& folder) {
    struct stat st {};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

// The path must leave room for a closing NUL, which the zeroed struct supplies. With the 108 bytes
// Linux gives sun_path, 107 is the longest path taken. An empty path is refused too.
Result<sockaddr_un> SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return Fail(ENAMETOOLONG, "the hand-off socket path is too long: " + path);
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// Returns a connected descriptor that the caller must close, or -1 with errno telling why. The
// socket does not block, so a full listen queue shows at once as EAGAIN, which both Listen and
// SendHandoff treat as a busy window rather than a missing one.
int Connect(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, and the callers choose their next step by connect's error.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A passed deadline gives 0, so poll returns at once; a negative number would make it wait without
// end. The upper bound keeps the value well within an int.
int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is computed anew on each turn, so signals that interrupt poll do not
        // lengthen the wait.
        const int n = ::poll(&p, 1, MillisecondsUntil(deadline));
        // An error or hang-up on the socket also counts as ready; the caller's next send or recv
        // then meets the actual error.
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

} // namespace

Result<std::string> HandoffRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        if (IsPrivateFolderOfUser(runtime)) return std::string(runtime);
    }
    // Not a fixed name in the shared temporary folder: another user could make it first.
    Result<std::string> state = StateFolder();
    if (!state) return state;
    // Takes off the closing slash, since HandoffSocketPath begins the socket's name with one of
    // its own.
    state->pop_back();
    return state;
}

std::string HandoffSessionName() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display) display = std::getenv("DISPLAY");
    // An empty variable counts as unset. The name becomes part of a file name, so a slash must not
    // survive: "wayland-0" stays as it is, ":0" becomes "_0" and "/run/w" becomes "_run_w".
    std::string name = display && *display ? display : "console";
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return name;
}

// The window and a later start each work out this path on their own and must reach the same
// result, which is why a random folder has to be recorded.
Result<std::string> HandoffSocketPath() {
    Result<std::string> folder = HandoffRuntimeFolder();
    if (!folder) return folder;
    const std::string name = "/norvanta-handoff-" + HandoffSessionName();
    // Strictly less, to keep a byte for the NUL. For the session "wayland-0" the name takes 27
    // bytes, so with a 108-byte sun_path the folder may have up to 80.
    if (folder->size() + name.size() < sizeof(sockaddr_un::sun_path)) return *folder + name;
    // Too long for a socket address: a folder with a name no one can guess, made once.
    Result<std::string> state = StateFolder();
    if (!state) return state;
    const std::string record = *state + "handoff-folder";
    // The record is only a hint: the folder may have been removed since, or no longer be private,
    // so it is checked again and the length is measured with the current session's name. If a test
    // fails, a new folder is made and the record is overwritten.
    if (Result<std::string> recorded = ReadFileContent(record);
        recorded && !recorded->empty() && recorded->front() == '/' && IsPrivateFolderOfUser(*recorded) &&
        recorded->size() + name.size() < sizeof(sockaddr_un::sun_path))
        return *recorded + name;
    const char* temp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place and creates the folder with mode 0700, so it passes
    // IsPrivateFolderOfUser when a later start reads the record.
    std::string pattern = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/norvanta-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return Fail(errno, SystemMessage("cannot create a folder for the hand-off", errno));
    if (pattern.size() + name.size() >= sizeof(sockaddr_un::sun_path)) {
        ::rmdir(pattern.c_str());
        return Fail(ENAMETOOLONG, "no folder short enough for the hand-off socket");
    }
    // Without the record a later start could not find this folder, so a failed write removes it
    // and fails the call.
    if (Result<> written = WriteFileAtomically(record, pattern, kPrivateFileMode); !written) {
        ::rmdir(pattern.c_str());
        return std::unexpected(written.error());
    }
    return pattern + name;
}

std::vector<std::string> AbsoluteHandoffPaths(const std::vector<std::string>& args,
                                              const std::string& workingFolder) {
    std::vector<std::string> paths;
    // An empty argument has to go here: encoded, it would be a lone NUL, which
    // DecodeHandoffMessage counts as rejected.
    for (const std::string& arg : args)
        if (!arg.empty()) paths.push_back(MakeAbsolutePath(arg, workingFolder));
    return paths;
}

// {"/a", "/b c"} becomes 8 bytes: 2 and a NUL, then 4 and a NUL. An empty list gives an empty
// message, which the window confirms without calling its receiver.
std::string EncodeHandoffMessage(const std::vector<std::string>& paths) {
    std::string message;
    for (const std::string& path : paths) {
        message += path;
        message += '\0';
    }
    return message;
}

// Splits at the NUL bytes, keeping the order and any duplicates. For "/a", NUL, "b", NUL the
// result holds "/a" in Paths and 1 in Rejected.
DecodedHandoff DecodeHandoffMessage(const std::string& message) {
    DecodedHandoff decoded;
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\0', start);
        if (end == std::string::npos) end = message.size();
        std::string piece = message.substr(start, end - start);
        // A relative path would be read against the window's folder, not the sender's.
        if (!piece.empty() && piece.front() == '/')
            decoded.Paths.push_back(std::move(piece));
        else
            ++decoded.Rejected;
        // Steps over the NUL, so one that closes the message leaves no empty piece behind it:
        // start then equals the size and the loop ends.
        start = end + 1;
    }
    return decoded;
}

// The kernel supplies these credentials; nothing the peer writes on the socket enters into them.
std::optional<uid_t> PeerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

// ---- The window's end ----

HandoffListener::~HandoffListener() {
    // The thread polls both descriptors, so it is woken through m_wake and joined before they are
    // closed. When Listen failed part way there is no thread, and the descriptors not yet opened
    // are still -1.
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0) ::close(m_wake);
    if (m_fd >= 0) ::close(m_fd);
    // Only our own socket file is removed; a newer window may have replaced it.
    struct stat st {};
    // m_path stays empty until bind succeeds, so a listener that never got the socket removes
    // nothing. Device and inode together tell our file from another at the same path.
    if (!m_path.empty() && ::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(m_path.c_str());
}

// First waits for the path to become free, then binds, notes the file's identity, listens and
// starts the thread. An early return after the listener is created destroys it, and its destructor
// undoes the steps done so far.
Result<std::unique_ptr<HandoffListener>> HandoffListener::Listen(const std::string& socketPath,
                                                                 Receiver received, HandoffLimits limits,
                                                                 std::chrono::milliseconds takeOver) {
    Result<sockaddr_un> address = SocketAddress(socketPath);
    if (!address) return std::unexpected(address.error());

    const Clock::time_point giveUp = Clock::now() + takeOver;
    for (;;) {
        struct stat st {};
        // If the file cannot be examined for another reason than being absent, bind meets the
        // obstacle and reports it.
        if (::lstat(socketPath.c_str(), &st) != 0) break;
        if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid())
            return Fail(EEXIST, "the hand-off socket " + socketPath + " is not a socket of this user");
        // A probe that connects is closed without a byte, which the live window reads as an empty
        // message and does not pass to its receiver.
        const int probe = Connect(*address);
        if (probe < 0 && errno == EAGAIN) {
            // A window is there but busy: as good as live.
        } else if (probe < 0) {
            // Nobody answers: the file is left over from a window that ended.
            ::unlink(socketPath.c_str());
            break;
        } else {
            ::close(probe);
        }
        // Tested after the probe, so even a takeOver of zero looks once and can replace a leftover
        // file.
        if (Clock::now() >= giveUp)
            return Fail(EADDRINUSE, "another window listens on the hand-off socket " + socketPath);
        std::this_thread::sleep_for(std::chrono::milliseconds{100});
    }

    std::unique_ptr<HandoffListener> listener(new HandoffListener);
    listener->m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener->m_fd < 0) return Fail(errno, SystemMessage("cannot create the hand-off socket", errno));
    if (::bind(listener->m_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return Fail(errno, SystemMessage("cannot bind the hand-off socket " + socketPath, errno));
    listener->m_path = socketPath;
    struct stat st {};
    if (::lstat(socketPath.c_str(), &st) == 0) {
        // Kept so that the destructor and the signal handler can tell whether the file at the path
        // is still the one bound here.
        listener->m_device = st.st_dev;
        listener->m_inode = st.st_ino;
    }
    if (::listen(listener->m_fd, std::max(limits.Backlog, 1)) != 0)
        return Fail(errno, SystemMessage("cannot listen on the hand-off socket " + socketPath, errno));
    listener->m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listener->m_wake < 0) return Fail(errno, SystemMessage("cannot create an event descriptor", errno));
    listener->m_received = std::move(received);
    listener->m_limits = std::move(limits);
    // Started last, because Run reads the members without a lock. The raw pointer stays valid when
    // the unique_ptr moves, and the destructor joins the thread before the object goes.
    listener->m_thread = std::thread([raw = listener.get()] { raw->Run(); });
    return listener;
}

// One thread serves all senders through poll. Each client's bytes gather in Data until the sender
// closes its writing side; then the message is decoded, delivered and confirmed. The list of
// clients belongs to this thread alone.
void HandoffListener::Run() {
    struct Client {
        int Fd;
        std::string Data;
        // A fixed moment set on acceptance, which arriving bytes do not extend, so a sender that
        // trickles its data is dropped as well.
        Clock::time_point Deadline;
    };
    std::vector<Client> clients;
    const auto report = [this](const std::string& line) {
        if (m_limits.Diagnostic) m_limits.Diagnostic(line);
    };
    // Erasing ends the life of references to the element, so a caller must not use its `client`
    // after this.
    const auto drop = [&](size_t i, const std::string& why) {
        report("hand-off dropped: " + why);
        ::close(clients[i].Fd);
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
    };

    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake, POLLIN, 0});
        const bool accepting = clients.size() < m_limits.MaxClients;
        // The entry stays even when the list is full, because client i is looked up at fds[i + 2].
        // With no events asked for, new connections wait in the listen queue.
        fds.push_back({m_fd, static_cast<short>(accepting ? POLLIN : 0), 0});
        int timeout = -1;
        for (const Client& client : clients) {
            fds.push_back({client.Fd, POLLIN, 0});
            const int left = MillisecondsUntil(client.Deadline);
            // Sleeps until the nearest deadline: with 1500 and 300 ms left, poll gets 300. Without
            // clients it stays -1 and poll waits for an event alone.
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            report(SystemMessage("hand-off channel stopped", errno));
            break;
        }
        // The destructor's wake-up ends the loop at once. Senders still unfinished are closed
        // below without a confirmation, so their SendHandoff fails.
        if (fds[0].revents) break;

        // Clients first, by position, before new ones shift the list.
        for (size_t i = clients.size(); i-- > 0;) {
            Client& client = clients[i];
            if (fds[i + 2].revents) {
                bool ended = false;
                bool failed = false;
                char buffer[65536];
                for (;;) {
                    const ssize_t n = ::recv(client.Fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n > 0) {
                        // Checked before appending, so Data never grows past the limit; a message
                        // of exactly MaxMessageBytes is still taken.
                        if (client.Data.size() + static_cast<size_t>(n) > m_limits.MaxMessageBytes) {
                            failed = true;
                            break;
                        }
                        client.Data.append(buffer, static_cast<size_t>(n));
                        continue;
                    }
                    // Zero bytes means the sender shut down its writing side, which is the only
                    // mark of the message's end.
                    if (n == 0)
                        ended = true;
                    else if (errno == EINTR)
                        continue;
                    else if (errno != EAGAIN && errno != EWOULDBLOCK)
                        failed = true;
                    break;
                }
                if (failed) {
                    drop(i, "message larger than " + std::to_string(m_limits.MaxMessageBytes) +
                                " bytes or unreadable");
                    continue;
                }
                if (ended) {
                    DecodedHandoff decoded = DecodeHandoffMessage(client.Data);
                    if (decoded.Rejected > 0)
                        report("hand-off: " + std::to_string(decoded.Rejected) + " relative path(s) refused");
                    // Called before the confirmation is sent, so the sender learns of success only
                    // once the receiver has returned. Other senders wait meanwhile. A message
                    // whose paths were all refused is confirmed too, without this call.
                    if (!decoded.Paths.empty() && m_received) m_received(std::move(decoded.Paths));
                    (void)!::send(client.Fd, &kTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    ::close(client.Fd);
                    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
            }
            // Reached only by clients still in the list, and also when their socket was quiet. A
            // message that completed in this pass is delivered even if its time has just run out.
            if (Clock::now() >= client.Deadline) drop(i, "the sender took too long");
        }

        if (fds[1].revents & POLLIN) {
            while (clients.size() < m_limits.MaxClients) {
                const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                // Usually the queue is empty now; whatever the error, the next poll decides when
                // to try again.
                if (fd < 0) break;
                const std::optional<uid_t> uid = m_limits.PeerUidOf(fd);
                if (!uid || *uid != getuid()) {
                    report("hand-off refused: the sender runs as user " +
                           (uid ? std::to_string(*uid) : std::string("unknown")));
                    ::close(fd);
                    continue;
                }
                // The time runs from acceptance, so waiting in the listen queue does not count
                // against the sender.
                clients.push_back({fd, {}, Clock::now() + m_limits.MessageTime});
            }
        }
    }
    for (const Client& client : clients)
        ::close(client.Fd);
}

namespace {

// What the signal handler needs, set before it is installed: only async-signal-safe calls use it.
char g_socketPath[sizeof(sockaddr_un::sun_path)];
dev_t g_socketDevice = 0;
ino_t g_socketInode = 0;

// Removes the file only if it is still the bound one. The signal is blocked while its own handler
// runs, so the one raised at the end takes effect on return, with the default action restored, and
// the parent sees a process ended by that signal.
extern "C" void RemoveSocketAndEnd(int signal) {
    struct stat st {};
    if (::lstat(g_socketPath, &st) == 0 && st.st_dev == g_socketDevice && st.st_ino == g_socketInode)
        ::unlink(g_socketPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void HandoffListener::RemoveOnTerminationSignals() const {
    if (m_path.size() >= sizeof g_socketPath) return;
    // The extra byte copies the closing NUL that lstat and unlink need.
    std::memcpy(g_socketPath, m_path.c_str(), m_path.size() + 1);
    g_socketDevice = m_device;
    g_socketInode = m_inode;
    // From the first sigaction on the handler may run at any moment, so the path and the identity
    // have to be complete by here.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = RemoveSocketAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

// ---- The later start's end ----

Result<void> SendHandoff(const std::string& socketPath, const std::vector<std::string>& paths,
                         std::chrono::milliseconds wait,
                         const std::function<std::optional<uid_t>(int fd)>& peerUidOf) {
    Result<sockaddr_un> address = SocketAddress(socketPath);
    if (!address) return std::unexpected(address.error());
    // One deadline covers connecting, sending and waiting for the confirmation together, not each
    // of them.
    const Clock::time_point deadline = Clock::now() + wait;
    int fd = Connect(*address);
    // A full queue means a window that is busy with other senders, not a missing one.
    while (fd < 0 && errno == EAGAIN && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
        fd = Connect(*address);
    }
    if (fd < 0 && errno == EAGAIN) return Fail(ETIMEDOUT, "the window on " + socketPath + " is too busy");
    // Passes on connect's own error, by which the caller tells the usual first start from a real
    // failure.
    if (fd < 0) return Fail(errno, SystemMessage("no window listens on " + socketPath, errno));
    const auto fail = [fd](int code, std::string message) {
        ::close(fd);
        return Fail(code, std::move(message));
    };
    const std::optional<uid_t> uid = peerUidOf(fd);
    // Checked before the first byte goes out, so another user's process does not get to see the
    // paths.
    if (!uid || *uid != getuid()) return fail(EPERM, "the window on " + socketPath + " runs as another user");

    const std::string message = EncodeHandoffMessage(paths);
    size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a connection closed by the window into an EPIPE error instead of a
        // SIGPIPE that would end the process. A send may take only part of the message, so the
        // loop goes on from `sent`.
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return fail(ETIMEDOUT, "the window took too long to read");
        } else {
            return fail(errno, SystemMessage("the window refused the paths", errno));
        }
    }
    ::shutdown(fd, SHUT_WR);
    // The shutdown above marks the end of the message; without it the window would go on reading
    // until its deadline and drop the sender.
    for (;;) {
        char reply = 0;
        const ssize_t n = ::recv(fd, &reply, 1, 0);
        if (n == 1 && reply == kTaken) {
            ::close(fd);
            return {};
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket does not block, so having no reply yet shows as EAGAIN, and WaitFor then
        // sleeps until one comes or the deadline passes. A window that closes without replying
        // gives 0 and fails at once, under the same code as a timeout.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline)) continue;
        return fail(ETIMEDOUT, "the window did not confirm the paths");
    }
}

} // namespace norvanta
