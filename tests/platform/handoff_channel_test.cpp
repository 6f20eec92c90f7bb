// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/handoff_channel.h"

#include "platform/program_location.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace norvanta {
namespace {

using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

// Collects what the listener's thread hands over.
class Inbox {
public:
    // The returned function keeps a pointer to this inbox, so the inbox must outlive the listener
    // that holds the function. It runs on the listener's thread while the test reads from its own,
    // hence the lock.
    HandoffListener::Receiver Receiver() {
        return [this](Paths paths) {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(std::move(paths));
            m_changed.notify_all();
        };
    }
    // Hands out a copy made under the lock, so the caller can compare it while further messages
    // arrive.
    std::vector<Paths> Messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Paths> m_messages;
};

class HandoffChannel : public testing::Test {
protected:
    // Null means the listener did not start. The EXPECT records the reason but does not stop the
    // test, so the caller has to check the pointer before going on.
    std::unique_ptr<HandoffListener> Listen(HandoffLimits limits = {}) {
        auto listener = HandoffListener::Listen(m_socket, m_inbox.Receiver(), std::move(limits), 0ms);
        EXPECT_TRUE(listener.has_value()) << listener.error().Message;
        return listener ? std::move(*listener) : nullptr;
    }
    // A raw client: connected, nothing sent yet.
    int ConnectRaw() const {
        // The caller owns the descriptor and has to close it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, m_socket.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    // The order of these members matters: the socket path is built from the folder, so the folder
    // must be initialised first. The listeners are locals of the tests and end before the inbox
    // does.
    test::TempDir m_dir;
    std::string m_socket = m_dir / "handoff";
    Inbox m_inbox;
};

TEST(HandoffPaths, RelativePathsAreMadeAbsoluteFromTheSendersFolder) {
    // The empty path is dropped, and "./" and the doubled slash are tidied away. The ".." stays:
    // if "gui2" were a link, removing both parts as text could name a different folder.
    EXPECT_EQ(AbsoluteHandoffPaths({"rel.txt", "/abs/b.txt", "", "./sub//c.txt", "../d"}, "/home/u/gui2"),
              (Paths{"/home/u/gui2/rel.txt", "/abs/b.txt", "/home/u/gui2/sub/c.txt", "/home/u/gui2/../d"}));
}

TEST(HandoffPaths, TheWindowRefusesRelativePaths) {
    struct Case {
        std::string Message;
        Paths Expected;
        size_t Rejected;
    };
    // The explicit lengths keep the zero bytes, at which a plain literal would end. "/no-end"
    // shows that the last path needs no closing zero. The three bytes "\0\0x" hold two empty
    // pieces and the relative "x", so all three are rejected.
    const Case cases[] = {
        {std::string("/a\0/b|c\0", 8), {"/a", "/b|c"}, 0},
        {std::string("rel.txt\0/abs\0", 13), {"/abs"}, 1},
        {std::string("/no-end"), {"/no-end"}, 0},
        {std::string("\0\0x", 3), {}, 3},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        const DecodedHandoff decoded = DecodeHandoffMessage(c.Message);
        EXPECT_EQ(decoded.Paths, c.Expected) << testing::PrintToString(c.Message);
        EXPECT_EQ(decoded.Rejected, c.Rejected) << testing::PrintToString(c.Message);
    }
    // File names are raw bytes on Linux. Neither "|" nor bytes that are not valid UTF-8 may be
    // changed on the way.
    const Paths odd = {"/a|b", "/x\xff\xfe y"};
    EXPECT_EQ(DecodeHandoffMessage(EncodeHandoffMessage(odd)).Paths, odd);
}

TEST(HandoffPaths, SocketNamedForTheSessionInAPrivateFolder) {
    test::TempDir dir;
    const std::string runtime = dir.MakeDir("runtime");
    ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
    const std::string open = dir.MakeDir("open");
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    const std::string temp = dir.MakeDir("tmp");

    setenv("WAYLAND_DISPLAY", "", 1);
    setenv("DISPLAY", ":1", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(HandoffSessionName(), "_1");
    EXPECT_EQ(HandoffSocketPath().value_or(""), runtime + "/norvanta-handoff-_1");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(HandoffSocketPath().value_or(""), runtime + "/norvanta-handoff-wayland-0");

    // A runtime folder others may enter is not used, and no name in the shared temporary folder
    // is either, even one made first by someone else: the private state folder is.
    const std::string state = dir / "state";
    SetStateFolderForTesting(state);
    setenv("TMPDIR", temp.c_str(), 1);
    const std::string squatted = temp + "/norvanta-" + std::to_string(getuid());
    ASSERT_EQ(mkdir(squatted.c_str(), 0777), 0);
    ASSERT_EQ(chmod(squatted.c_str(), 0777), 0);
    for (const char* runtimeValue : {open.c_str(), static_cast<const char*>(nullptr)}) {
        if (runtimeValue)
            setenv("XDG_RUNTIME_DIR", runtimeValue, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(HandoffRuntimeFolder().value_or(""), state);
        EXPECT_EQ(HandoffSocketPath().value_or(""), state + "/norvanta-handoff-wayland-0");
        struct stat st {};
        ASSERT_EQ(lstat(state.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // A state folder open to others is closed; one that is a link is refused.
    ASSERT_EQ(chmod(state.c_str(), 0755), 0);
    EXPECT_EQ(HandoffRuntimeFolder().value_or(""), state);
    const std::string linked = dir / "linked";
    ASSERT_EQ(symlink(runtime.c_str(), linked.c_str()), 0);
    SetStateFolderForTesting(linked);
    EXPECT_FALSE(HandoffRuntimeFolder().has_value());

    // A state folder too deep for a socket address: a private folder of random name in the
    // temporary folder, recorded and used again by the next start.
    const std::string deep = dir / std::string(60, 'd') + "/" + std::string(60, 'e');
    SetStateFolderForTesting(deep);
    const Result<std::string> first = HandoffSocketPath();
    ASSERT_TRUE(first.has_value()) << first.error().Message;
    EXPECT_TRUE(first->starts_with(temp + "/norvanta-")) << *first;
    EXPECT_NE(first->substr(0, first->rfind('/')), squatted);
    EXPECT_LT(first->size(), sizeof(sockaddr_un::sun_path));
    EXPECT_EQ(HandoffSocketPath().value_or(""), *first);
    struct stat st {};
    ASSERT_EQ(lstat(first->substr(0, first->rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    SetStateFolderForTesting({});
    unsetenv("TMPDIR");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
}

TEST_F(HandoffChannel, PathsArriveWholeAndTheSenderWaitsForThem) {
    auto listener = Listen();
    ASSERT_TRUE(listener);
    // The last path is 5001 bytes long, so a reader that stopped after one block of 4096 bytes
    // would lose its end.
    const Paths paths = {"/a b/c.txt", "/x|y", std::string(5000, 'p').insert(0, "/")};
    const Result<void> sent = SendHandoff(m_socket, paths);
    ASSERT_TRUE(sent.has_value()) << sent.error().Message;
    // The window confirms only after it has taken the paths.
    EXPECT_EQ(m_inbox.Messages(), (std::vector<Paths>{paths}));
}

TEST_F(HandoffChannel, NoListenerMeansTheStartOpensItsOwnWindow) {
    EXPECT_FALSE(SendHandoff(m_socket, {"/a"}).has_value());
    EXPECT_FALSE(SendHandoff(m_dir.WriteFile("plain"), {"/a"}).has_value());
}

TEST_F(HandoffChannel, PeersOfAnotherUserAreDroppedOnBothEnds) {
    const uid_t other = getuid() + 1;
    // The lookup is replaced because the test process connects to itself and would otherwise see
    // its own user at both ends. An empty answer means the user could not be found out, which must
    // refuse just as a foreign user does.
    const auto otherUser = [other](int) -> std::optional<uid_t> { return other; };
    const auto unknownUser = [](int) -> std::optional<uid_t> { return std::nullopt; };
    std::vector<std::string> diagnostics;
    std::mutex mutex;
    HandoffLimits limits;
    limits.PeerUidOf = otherUser;
    // The listener can report from its own thread while the test reads the lines, so both sides
    // take the mutex.
    limits.Diagnostic = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        diagnostics.push_back(line);
    };
    {
        // The inner block ends this listener before the next one is started on the same socket
        // path.
        auto listener = Listen(limits);
        ASSERT_TRUE(listener);
        EXPECT_FALSE(SendHandoff(m_socket, {"/injected"}, 2000ms).has_value());
        EXPECT_TRUE(m_inbox.Messages().empty());
    }
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(diagnostics.size(), 1u);
        EXPECT_NE(diagnostics[0].find("user " + std::to_string(other)), std::string::npos) << diagnostics[0];
    }
    // The sender does not hand its paths to a window of another user.
    auto listener = Listen();
    ASSERT_TRUE(listener);
    // This listener accepts the connection, so the refusal comes from the sender's own lookup,
    // once for a foreign user and once for an unknown one.
    for (const auto& seam : {std::function<std::optional<uid_t>(int)>(otherUser), {unknownUser}}) {
        const Result<void> sent = SendHandoff(m_socket, {"/secret"}, 2000ms, seam);
        ASSERT_FALSE(sent.has_value());
    }
    EXPECT_TRUE(SendHandoff(m_socket, {"/mine"}, 2000ms, PeerUid).has_value());
    // Only "/mine" has arrived, which proves that the two refused sends did not let "/secret"
    // through before failing.
    EXPECT_EQ(m_inbox.Messages(), (std::vector<Paths>{{"/mine"}}));
}

TEST_F(HandoffChannel, ASlowSenderIsDroppedWithoutHoldingUpOthers) {
    HandoffLimits limits;
    limits.MessageTime = 300ms;
    auto listener = Listen(limits);
    ASSERT_TRUE(listener);
    const int slow = ConnectRaw();
    // Four bytes are sent and the connection stays open, so the listener cannot tell that the
    // message is over and has to wait for more or for its time limit.
    ASSERT_EQ(::send(slow, "/slo", 4, MSG_NOSIGNAL), 4);
    // Another start is served while the slow one still holds its connection.
    ASSERT_TRUE(SendHandoff(m_socket, {"/quick"}).has_value());
    EXPECT_EQ(m_inbox.Messages(), (std::vector<Paths>{{"/quick"}}));
    // The slow one is cut off at its time limit, unconfirmed.
    timeval timeout{10, 0};
    // Without a limit on the receive, a listener that failed to hang up would block the test for
    // good. With it, recv gives -1 after ten seconds and the check fails.
    ASSERT_EQ(setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout), 0);
    char reply = 0;
    // A result of 0 means the other end closed without sending a byte, so no confirmation was
    // given.
    EXPECT_EQ(::recv(slow, &reply, 1, 0), 0);
    ::close(slow);
    EXPECT_EQ(m_inbox.Messages().size(), 1u);
}

TEST_F(HandoffChannel, AMessageOverTheSizeLimitIsDropped) {
    HandoffLimits limits;
    limits.MaxMessageBytes = 1000;
    auto listener = Listen(limits);
    ASSERT_TRUE(listener);
    // The first path has 2001 bytes and breaks the limit of 1000; the second has 901 and fits.
    // Sending it afterwards shows that a dropped message does not end the listener.
    EXPECT_FALSE(SendHandoff(m_socket, {"/" + std::string(2000, 'x')}, 2000ms).has_value());
    EXPECT_TRUE(SendHandoff(m_socket, {"/" + std::string(900, 'x')}, 2000ms).has_value());
    ASSERT_EQ(m_inbox.Messages().size(), 1u);
}

TEST_F(HandoffChannel, AStaleSocketFileIsReplacedAndALiveOneKept) {
    // A socket file left by a window that ended.
    {
        // Binding creates the socket file and closing the descriptor does not remove it. What
        // remains is a file that nobody answers on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, m_socket.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    auto listener = Listen();
    ASSERT_TRUE(listener);
    ASSERT_TRUE(SendHandoff(m_socket, {"/after-stale"}).has_value());

    // A second window of the session does not take a live channel.
    const auto second = HandoffListener::Listen(m_socket, m_inbox.Receiver(), {}, 0ms);
    // A name in use must be reported as such, and the failed attempt must not remove the first
    // listener's socket file, or later sends would find nobody.
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().Code, EADDRINUSE);
    ASSERT_TRUE(SendHandoff(m_socket, {"/still-first"}).has_value());

    // A closing window removes its socket file.
    listener.reset();
    EXPECT_FALSE(test::Exists(m_socket));

    // A file that is no socket is left alone.
    const std::string plain = m_dir.WriteFile("plain", "data");
    // Only a leftover socket may be replaced. Treating any file at this path as stale would delete
    // the user's data.
    const auto refused = HandoffListener::Listen(plain, m_inbox.Receiver(), {}, 0ms);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(test::ReadWholeFile(plain), "data");
}

// Many senders that connect and then say nothing do not make a later start open its own window:
// it waits for a place while the slow ones run out of time.
TEST_F(HandoffChannel, ManySlowSendersDoNotShutOutALaterStart) {
    for (const bool crowded : {false, true}) {
        HandoffLimits limits;
        limits.MessageTime = 300ms;
        if (crowded) {
            limits.MaxClients = 2;
            limits.Backlog = 1;
        }
        auto listener = Listen(limits);
        ASSERT_TRUE(listener);
        std::vector<int> slow;
        for (int i = 0; i < 40; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, m_socket.c_str());
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                (void)!::send(fd, "/slo", 4, MSG_NOSIGNAL);
                slow.push_back(fd);
            } else {
                ::close(fd);
            }
        }
        const std::string path = crowded ? "/crowded" : "/quick";
        const Result<void> sent = SendHandoff(m_socket, {path}, 5000ms);
        ASSERT_TRUE(sent.has_value()) << sent.error().Message;
        EXPECT_EQ(m_inbox.Messages().back(), Paths{path});
        for (int fd : slow)
            ::close(fd);
    }
}

// A window ended by a signal takes its socket file with it.
TEST_F(HandoffChannel, ASignalledWindowRemovesItsSocket) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // The child says when its handlers are in place: a signal before that ends it the default
        // way, which is not what is tested here.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            auto listener = HandoffListener::Listen(m_socket, {}, {}, 0ms);
            if (!listener) ::_exit(2);
            (*listener)->RemoveOnTerminationSignals();
            (void)!::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        struct stat st {};
        ASSERT_EQ(::lstat(m_socket.c_str(), &st), 0);
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_NE(::lstat(m_socket.c_str(), &st), 0) << signal;
    }
}

} // namespace
} // namespace norvanta
