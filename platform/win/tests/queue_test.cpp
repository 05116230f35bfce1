// Message retrieval order and the queue functions.
#include "test_env.h"
#include "win/internal.h"

#include <thread>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// Fixture with no members of its own: WinTest::SetUp installs the headless driver and registers
// TestWnd, and WinTest::TearDown drops handlers, destroys the windows left over and drains the
// queue.
class QueueTest : public WinTest {};

// Counts the sent messages waiting in the calling thread's queue. It reads them under the queue's
// mutex because the sender thread pushes into the same list at the same time.
size_t pending_sent() {
    auto q = tv::win::current_queue();
    std::lock_guard lock(q->mu);
    return q->sent.size();
}

// Readies one message of each kind before the first GetMessageW: a due timer, a pending paint,
// mouse input, two posted messages and a send from another thread. The loop then shows the order
// the queue picks among them.
TEST_F(QueueTest, RetrievalFollowsWindowsOrder) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    // Drains the paint left from creation, so the only WM_PAINT logged is the one InvalidateRect
    // makes below.
    pump(); // the first paint
    std::vector<UINT> log;
    set_handler(w, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_USER + 9 || msg == WM_USER + 1 || msg == WM_USER + 2 ||
            msg == WM_LBUTTONDOWN || msg == WM_PAINT || msg == WM_TIMER)
            log.push_back(msg);
        // The timer is the last message expected, so quitting from its handler ends the loop once
        // every kind has arrived. The next GetMessageW returns false with wParam 3.
        if (msg == WM_TIMER)
            PostQuitMessage(3); // a quit waiting earlier would come before paint and timers
        return kDefault;
    });
    SetTimer(w, 1, 100, nullptr);
    // Advancing the headless clock by exactly the 100 ms period makes the timer due without any
    // real wait.
    headless::advance_clock(100);                                      // timer due
    InvalidateRect(w, nullptr, FALSE);                                 // paint due
    headless::mouse_button(w, tv::drv::MouseButton::left, true, 5, 5); // input
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostMessageW(w, WM_USER + 2, 0, 0);
    // The send has to come from another thread. From the window's own thread, SendMessageW would
    // call the handler directly instead of queuing.
    std::thread sender([&] { SendMessageW(w, WM_USER + 9, 0, 0); });
    // Waits until the send is really queued, so it is pending before GetMessageW starts rather
    // than arriving partway through the loop.
    while (pending_sent() == 0)
        std::this_thread::yield();

    MSG m;
    std::vector<UINT> retrieved;
    // GetMessageW runs pending sent messages itself and never returns them. That is why WM_USER +
    // 9 is in log but not in retrieved.
    while (GetMessageW(&m, nullptr, 0, 0)) {
        retrieved.push_back(m.message);
        DispatchMessageW(&m);
    }
    // The sender's SendMessageW returns once the handler has answered, which happened during the
    // first GetMessageW, so this join does not block for long.
    sender.join();
    EXPECT_EQ(m.wParam, 3u);
    // The sent message ran first without being retrieved; the rest came in order.
    std::vector<UINT> want_log{WM_USER + 9,    WM_USER + 1, WM_USER + 2,
                               WM_LBUTTONDOWN, WM_PAINT,    WM_TIMER};
    EXPECT_EQ(log, want_log);
    // Posted messages in post order, then input, then paint, then timer.
    std::vector<UINT> want{WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER};
    EXPECT_EQ(retrieved, want);
    KillTimer(w, 1);
}

// Queues a1, b2, a3 in that order. The peeks below show the window filter, the message-range
// filter and PM_NOREMOVE.
TEST_F(QueueTest, PeekFiltersAndNoRemove) {
    HWND a = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    HWND b = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    PostMessageW(a, WM_USER + 1, 1, 0);
    PostMessageW(b, WM_USER + 2, 2, 0);
    PostMessageW(a, WM_USER + 3, 3, 0);
    MSG m;
    // Filtering by window b skips a's older message, and PM_NOREMOVE leaves b's message queued.
    ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 2));
    // A range of a single value pulls WM_USER + 3 out from behind the earlier messages.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    // With no filter, the oldest message left (a's WM_USER + 1) comes first.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 2)); // the no-remove peek left it there
    // The queue is empty now, so PeekMessageW returns false without waiting.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, ThreadMessagesAndQuitFromAnotherThread) {
    DWORD me = tv_current_thread_id();
    MSG m;
    // A thread has a queue once it asks for messages; only then can another
    // thread post to it (the Windows idiom).
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
    // Both posts have no window, so they reach the main thread's queue by thread id; the quit is
    // posted after the app message.
    std::thread t([me] {
        PostThreadMessageW(me, WM_APP + 1, 7, 8);
        PostThreadMessageW(me, WM_QUIT, 5, 0);
    });
    // Blocks until the worker's first post arrives.
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.message, UINT(WM_APP + 1));
    EXPECT_EQ(m.lParam, 8);
    // The posted WM_QUIT makes GetMessageW return false, with the worker's 5 in wParam.
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 5u);
    t.join();
    // An id that has no queue makes the post fail instead of queuing anything.
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_APP, 0, 0)); // no such thread
}

TEST_F(QueueTest, QuitComesBeforePaintThatIsNeverValidated) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    int paints = 0;
    set_handler(w, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_PAINT) {
            ++paints; // never validates: WM_PAINT would come forever
            return 0;
        }
        return kDefault;
    });
    // Paint and quit are pending together. If paint were picked first, the handler (which never
    // validates) would keep receiving WM_PAINT and the quit would never be reached.
    InvalidateRect(w, nullptr, FALSE);
    PostQuitMessage(3);
    MSG m;
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(3u, m.wParam);
    // Zero paints shows that the quit was retrieved before any WM_PAINT was generated.
    EXPECT_EQ(0, paints);
}

TEST_F(QueueTest, TranslateTurnsKeyDownIntoCharAheadOfLaterMessages) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    // Pumping after SetFocus drains the focus-change messages before the handler starts logging.
    SetFocus(w);
    pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    set_handler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_USER + 1 || msg == WM_SYSKEYDOWN ||
            msg == WM_SYSCHAR)
            got.emplace_back(msg, wp);
        return kDefault;
    });
    // Queues a plain keydown for 'A' carrying 'a', then a keydown for 'X' with the Alt modifier
    // carrying 'x'. The expected log below shows the second one arriving as WM_SYSKEYDOWN and
    // being translated to WM_SYSCHAR.
    headless::key(w, 'A', true, 0, U'a');
    headless::key(w, 'X', true, tv::drv::kModAlt, U'x');
    MSG m;
    // Takes only the first keydown; the Alt key stays queued behind it.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    // Posted before TranslateMessage, so the test can see that the generated WM_CHAR lands after
    // it.
    PostMessageW(w, WM_USER + 1, 0, 0);
    TranslateMessage(&m);
    DispatchMessageW(&m);
    // Pump dispatches the rest and translates the Alt key as it goes, so WM_SYSCHAR follows
    // WM_SYSKEYDOWN.
    pump();
    // The char is posted: after what was posted before, ahead of the next key.
    std::vector<std::pair<UINT, WPARAM>> want{{WM_KEYDOWN, 'A'},
                                              {WM_USER + 1, 0},
                                              {WM_CHAR, 'a'},
                                              {WM_SYSKEYDOWN, 'X'},
                                              {WM_SYSCHAR, 'x'}};
    EXPECT_EQ(got, want);
}

TEST_F(QueueTest, DialogKeysBecomeCommands) {
    // An ordinary TestWnd window with two tab-stop children, ids 10 and 11. Only IsDialogMessageW
    // gives it dialog keyboard handling.
    HWND dlg = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND first =
        make_window(L"TestWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, {0, 0, 10, 10}, dlg, 10);
    HWND second =
        make_window(L"TestWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, {0, 20, 10, 30}, dlg, 11);
    std::vector<WPARAM> commands;
    set_handler(dlg, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_COMMAND)
            commands.push_back(LOWORD(wp));
        return kDefault;
    });
    SetFocus(first);
    // Focus starts on first, so the first Tab moves to second and the second Tab wraps back to
    // first.
    for (HWND f : {second, first}) {
        headless::key(dlg, VK_TAB, true);
        MSG m;
        // Only key messages are taken; anything else stays queued.
        ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        EXPECT_TRUE(IsDialogMessageW(dlg, &m));
        EXPECT_EQ(GetFocus(), f) << "Tab moves along the tab stops and wraps";
    }
    // Enter and Escape become WM_COMMAND to the dialog with IDOK and IDCANCEL in the low word of
    // wParam.
    for (unsigned vk : {unsigned(VK_RETURN), unsigned(VK_ESCAPE)}) {
        headless::key(dlg, vk, true);
        MSG m;
        ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        EXPECT_TRUE(IsDialogMessageW(dlg, &m));
    }
    std::vector<WPARAM> want{IDOK, IDCANCEL};
    EXPECT_EQ(commands, want);
    // The message has a null hwnd, so it belongs neither to the dialog nor to any child.
    // IsDialogMessageW returns false and leaves it for normal dispatch.
    MSG other{nullptr, WM_USER, 0, 0, 0, {}, 0};
    EXPECT_FALSE(IsDialogMessageW(dlg, &other)) << "messages of other windows are not the dialog's";
}

} // namespace
