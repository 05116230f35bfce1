// Windows of other processes: handles in the per-user directory, messages
// through the owning process's socket, stale handles of exited processes.
#include "test_env.h"
#include "win/ipc.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so the peer runs with this process's environment.
extern char** environ;
using namespace tvtest;
namespace fs = std::filesystem;

namespace {

class IpcTest : public WinTest {};

// Runs the TV_WIN_PEER program as a child process whose standard output is piped back. out reads
// what the peer prints, and pid becomes -1 once the child is reaped.
struct Peer {
    pid_t pid = -1;
    FILE* out = nullptr;

    // The child's stdout becomes the pipe's write end and the child closes the read end. The
    // program path is put first in argv, as argv[0].
    explicit Peer(std::vector<std::string> args) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        args.insert(args.begin(), TV_WIN_PEER);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, TV_WIN_PEER, &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        out = ::fdopen(fds[0], "r");
    }
    // Reaps the child if the test did not call wait, so no zombie remains.
    ~Peer() {
        if (out)
            std::fclose(out);
        if (pid > 0)
            wait();
    }
    // Returns 0 when nothing can be read, and the tests then treat that as a null handle.
    unsigned long read_number() {
        unsigned long v = 0;
        if (std::fscanf(out, "%lu", &v) != 1)
            return 0;
        return v;
    }
    // -12345 marks "no output", which keeps it apart from real results such as 0 or 90.
    long read_signed() {
        long v = -12345;
        if (std::fscanf(out, "%ld", &v) != 1)
            return -12345;
        return v;
    }
    // Returns the raw status for WEXITSTATUS. pid is reset so the destructor does not wait a
    // second time.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

// A window's entry is named by its handle in decimal, inside the per-user windows directory.
fs::path entry_of(HWND h) {
    return fs::path(tv::win::ipc::windows_directory()) /
           std::to_string(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
}

TEST_F(IpcTest, AnotherProcessReadsOurHandleFromAFileAndSendsToIt) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    std::atomic<bool> handled{false};
    set_handler(w, [&](HWND self, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg != WM_USER + 1777)
            return kDefault;
        handled = true;
        PostMessageW(self, WM_NULL, 0, 0); // sent messages alone do not end GetMessageW
        return 90;
    });
    fs::path file = fs::path(runtime_dir()) / "Data.bin";
    // The handle is written in decimal, matching the peer's %lu read.
    std::ofstream(file) << reinterpret_cast<std::uintptr_t>(w) << "\n";
    Peer peer({"send", file.string(), std::to_string(WM_USER + 1777), "0"});
    MSG m;
    // The sent message is handled during GetMessageW. The loop stops once the handler has run, and
    // the peer then prints the 90 it received.
    while (!handled && GetMessageW(&m, nullptr, 0, 0))
        DispatchMessageW(&m);
    EXPECT_EQ(peer.read_signed(), 90);
    EXPECT_EQ(WEXITSTATUS(peer.wait()), 0);
}

TEST_F(IpcTest, MessagesKeptInTheProcessAreRefusedFromOutside) {
    // A download report carries a heap pointer in lParam: another process must not forge it.
    tv::win::ipc::keep_message_in_process(WM_USER + 1746);
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    bool handled = false;
    set_handler(w, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_USER + 1746)
            handled = true;
        return msg == WM_USER + 1746 ? 5 : kDefault;
    });
    fs::path file = fs::path(runtime_dir()) / "Data.bin";
    std::ofstream(file) << reinterpret_cast<std::uintptr_t>(w) << "\n";
    Peer peer({"send", file.string(), std::to_string(WM_USER + 1746), "17"});
    // A message kept in the process is refused at the boundary: the peer sees 0 and the handler
    // never runs.
    EXPECT_EQ(peer.read_signed(), 0);
    EXPECT_EQ(WEXITSTATUS(peer.wait()), 0);
    pump();
    EXPECT_FALSE(handled);
    EXPECT_EQ(SendMessageW(w, WM_USER + 1746, 17, 0), 5) << "inside the process it still works";
}

// The crash peer exits through _exit and leaves its entry behind. The first send to that handle
// returns 0 and removes the stale entry, and from then on the handle is dead for IsWindow and
// PostMessageW.
TEST_F(IpcTest, HandleOfAProcessThatExitedYieldsZeroAndItsEntryIsRemoved) {
    Peer peer({"crash"});
    HWND h = reinterpret_cast<HWND>(peer.read_number());
    peer.wait();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(fs::exists(entry_of(h))) << "the crashed process left its entry behind";
    EXPECT_EQ(SendMessageW(h, WM_USER + 1777, 0, 0), 0);
    EXPECT_FALSE(fs::exists(entry_of(h)));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
}

TEST_F(IpcTest, ForeignWindowAnswersCallsBackAndCloses) {
    HWND mine = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    set_handler(mine, [](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        return msg == WM_USER + 3 ? LRESULT(wp) * 2 : kDefault;
    });
    Peer peer({"serve"});
    HWND h = reinterpret_cast<HWND>(peer.read_number());
    ASSERT_TRUE(IsWindow(h));
    // The peer answers WM_USER + 1 with wParam + 1000, so 5 gives 1005.
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 5, 0), 1005);
    // The peer sends back to us while we wait for its answer.
    EXPECT_EQ(SendMessageW(h, WM_USER + 2, 21, reinterpret_cast<LPARAM>(mine)), 43);
    // The peer's reply chain is: it sends WM_USER + 3 with 21 back to mine, mine doubles it to 42,
    // and the peer adds 1 to give 43. This works only if our SendMessageW handles incoming sends
    // while it waits.
    EXPECT_EQ(SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x")), 0)
        << "pointer-carrying messages stay in their process";
    // ShowWindow returns the previous visibility: false the first time and true once shown.
    EXPECT_FALSE(ShowWindow(h, SW_SHOW)) << "was hidden";
    EXPECT_TRUE(ShowWindow(h, SW_SHOW)) << "now visible";
    EXPECT_TRUE(SetWindowPos(h, HWND_TOPMOST, 5, 5, 20, 20, 0));
    EXPECT_TRUE(SetForegroundWindow(h));
    // The posted WM_CLOSE reaches the peer's default handling. Its WM_DESTROY posts quit, and the
    // serve loop ends with status 0.
    EXPECT_TRUE(PostMessageW(h, WM_CLOSE, 0, 0));
    EXPECT_EQ(WEXITSTATUS(peer.wait()), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 5, 0), 0);
}

// Forty children plus the top give 41 distinct handles. Each handle fits in 32 bits and has an
// entry, and the directory is readable only by its owner. Destroying the top removes its
// children's entries as well.
TEST_F(IpcTest, HandlesAreUniqueThirtyTwoBitEntriesInAPrivateDirectory) {
    HWND top = make_window(L"TestWnd", WS_POPUP, {0, 0, 100, 100});
    std::set<HWND> seen{top};
    for (int i = 0; i < 40; ++i)
        seen.insert(make_window(L"TestWnd", WS_CHILD, {0, 0, 5, 5}, top, i));
    EXPECT_EQ(seen.size(), 41u);
    for (HWND h : seen) {
        EXPECT_LE(reinterpret_cast<std::uintptr_t>(h), 0xFFFFFFFFu);
        EXPECT_TRUE(fs::exists(entry_of(h)));
    }
    struct stat st {};
    ASSERT_EQ(::stat(tv::win::ipc::windows_directory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    DestroyWindow(top);
    for (HWND h : seen)
        EXPECT_FALSE(fs::exists(entry_of(h)));
}

// Access needs equal user ids; root on either side counts as another user.
TEST(IpcPeerCheck, OnlyTheSameUserIsAllowed) {
    struct Case {
        unsigned peer, self;
        bool allowed;
        const char* why;
    } cases[] = {
        {1000, 1000, true, "same user"},
        {1001, 1000, false, "another user"},
        {0, 1000, false, "root is another user too"},
        {1000, 0, false, "a user cannot reach root's windows"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tv::win::ipc::is_allowed_peer(c.peer, c.self), c.allowed) << c.why;
}

// Only messages whose parameters are plain values may cross. Pointer-carrying ones such as
// WM_SETTEXT or WM_NCCALCSIZE are refused.
TEST(IpcPeerCheck, OnlyPlainValueMessagesCross) {
    for (unsigned msg :
         {unsigned(WM_USER + 1777), unsigned(WM_CLOSE), unsigned(WM_SYSCOMMAND), unsigned(WM_APP)})
        EXPECT_TRUE(tv::win::ipc::is_plain_message(msg)) << msg;
    for (unsigned msg : {unsigned(WM_SETTEXT), unsigned(WM_GETTEXT), unsigned(WM_NCCALCSIZE),
                         unsigned(WM_WINDOWPOSCHANGING), unsigned(WM_CREATE)})
        EXPECT_FALSE(tv::win::ipc::is_plain_message(msg)) << msg;
}

} // namespace
