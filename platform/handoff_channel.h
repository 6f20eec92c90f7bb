// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The single-instance hand-off: the window's local socket, its private folder and the message a
// later start sends; used by app/.

#include "base/result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace norvanta {

// The single-instance hand-off: the first window of a desktop session listens on a Unix socket
// in the user's private runtime folder; a later start in the same session sends it its paths,
// made absolute from the sender's own working folder, and ends once the window has taken them.
// Both ends accept only a peer that runs as the same user.

// The user's private runtime folder: $XDG_RUNTIME_DIR when it is a folder of this user that no
// one else may enter; otherwise the program's private state folder (see StateFolder), never a
// name in the shared temporary folder that another user could take first.
Result<std::string> HandoffRuntimeFolder();

// The desktop session's part of the socket name: the Wayland display, else the X display, else
// "console"; characters other than letters, digits, ".", "-" and "_" become "_".
std::string HandoffSessionName();

// The socket of this session: RUNTIME/norvanta-handoff-SESSION. When that path is too long for a
// socket (a deep home folder), a private folder with a random name in the temporary folder,
// made once and recorded in the state folder, stands in for RUNTIME.
Result<std::string> HandoffSocketPath();

// The paths a start hands over: each argument made absolute against `workingFolder`; empty
// arguments are dropped.
std::vector<std::string> AbsoluteHandoffPaths(const std::vector<std::string>& args,
                                              const std::string& workingFolder);

// The message on the wire: every path followed by a NUL byte (a path cannot hold one).
std::string EncodeHandoffMessage(const std::vector<std::string>& paths);
// The absolute paths of a message; relative or empty pieces are dropped and counted.
struct DecodedHandoff {
    std::vector<std::string> Paths;
    size_t Rejected = 0;
};
DecodedHandoff DecodeHandoffMessage(const std::string& message);

// The user a connected socket's peer runs as; empty when the system cannot tell.
std::optional<uid_t> PeerUid(int fd);

struct HandoffLimits {
    size_t MaxMessageBytes = size_t{4} << 20;
    // From the connection to the end of the message; a slower sender is dropped.
    std::chrono::milliseconds MessageTime{2000};
    // Senders served at once, and waiting to be; a sender that finds both full waits for a place
    // until its own time runs out, so slow ones delay others at most by MessageTime.
    size_t MaxClients = 64;
    int Backlog = 128;
    // How the peer's user is found; tests replace it to play another user.
    std::function<std::optional<uid_t>(int fd)> PeerUidOf = PeerUid;
    // Where the channel reports what it dropped (the debug channel); nothing when empty.
    std::function<void(const std::string&)> Diagnostic;
};

// The window's end. Reads on a thread of its own, so a slow or hostile sender never blocks the
// caller; every accepted message is passed to `received` on that thread.
class HandoffListener {
public:
    using Receiver = std::function<void(std::vector<std::string> paths)>;
    ~HandoffListener();
    HandoffListener(const HandoffListener&) = delete;
    HandoffListener& operator=(const HandoffListener&) = delete;

    // Binds the socket. A socket file left by an ended window is replaced; one that a live window
    // of this user answers on is waited for up to `takeOver` (a restarted window takes the
    // channel from the ending one) and then refused.
    static Result<std::unique_ptr<HandoffListener>>
    Listen(const std::string& socketPath, Receiver received, HandoffLimits limits = {},
           std::chrono::milliseconds takeOver = std::chrono::milliseconds{2000});

    const std::string& SocketPath() const { return m_path; }
    // Removes the socket file (while it is still ours) when the process is ended by SIGTERM,
    // SIGINT or SIGHUP, then ends as the signal would have; a window killed outright leaves it,
    // and the next start replaces it. For the one listener of a process.
    void RemoveOnTerminationSignals() const;

private:
    HandoffListener() = default;
    void Run();

    std::string m_path;
    int m_fd = -1;
    int m_wake = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    Receiver m_received;
    HandoffLimits m_limits;
    std::thread m_thread;
};

// The later start's end: sends the paths and waits until the window confirms it has taken them.
// Fails when no window listens, the listener runs as another user, or no confirmation comes
// within `wait` (a window busy with other senders is waited for within it); the caller then
// opens a window of its own. The failure's code is ENOENT or ECONNREFUSED when no window runs
// (the usual first start), which is no fault to report.
Result<void> SendHandoff(const std::string& socketPath, const std::vector<std::string>& paths,
                         std::chrono::milliseconds wait = std::chrono::milliseconds{5000},
                         const std::function<std::optional<uid_t>(int fd)>& peerUidOf = PeerUid);

} // namespace norvanta
