// SendMessageW between threads: answered on the window's own thread, many
// senders at once, and no deadlock when the receiver sends back.
#include "test_env.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace tvtest;

namespace {

class SendTest : public WinTest {};

// Runs the calling thread's message loop until `done` is set.
void pump_until(const std::atomic<bool>& done) {
    MSG m;
    // done is checked only between messages. The message that sets it must therefore be the last
    // one expected, or GetMessageW blocks waiting for more.
    while (!done && GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The handler records its thread and returns wParam times 3. The worker posts WM_USER + 1 only
// after its send returns, so the pump ends after got is written.
TEST_F(SendTest, WorkerSendIsHandledOnTheWindowThreadAndReturnsTheResult) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    DWORD ui = tv_current_thread_id();
    std::atomic<DWORD> ran_on{0};
    std::atomic<bool> done{false};
    set_handler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_USER + 1746) {
            ran_on = tv_current_thread_id();
            return LRESULT(wp * 3);
        }
        if (msg == WM_USER + 1)
            done = true;
        return kDefault;
    });
    LRESULT got = 0;
    std::thread worker([&] {
        // 14 times 3 gives the 42 checked below.
        got = SendMessageW(w, WM_USER + 1746, 14, 0);
        PostMessageW(w, WM_USER + 1, 0, 0);
    });
    pump_until(done);
    worker.join();
    EXPECT_EQ(got, 42);
    EXPECT_EQ(ran_on.load(), ui);
}

// Each of 8 threads sends 200 messages whose answer encodes sender and index as t * 1000 + i;
// thread 3 at i 17 expects 3017. An answer handed to the wrong caller is counted in wrong.
TEST_F(SendTest, ManyThreadsSendingAtOnceAllGetTheirOwnAnswers) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    std::atomic<int> handled{0};
    std::atomic<int> finished{0};
    std::atomic<bool> done{false};
    constexpr int kThreads = 8, kEach = 200;
    set_handler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_USER + 5) {
            ++handled;
            return LRESULT(wp) * 1000 + lp;
        }
        // Each thread posts one WM_USER + 6 when its sends are done; the eighth sets done.
        if (msg == WM_USER + 6 && ++finished == kThreads)
            done = true;
        return kDefault;
    });
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                if (SendMessageW(w, WM_USER + 5, WPARAM(t), i) != LRESULT(t) * 1000 + i)
                    ++wrong;
            PostMessageW(w, WM_USER + 6, 0, 0);
        });
    pump_until(done);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // 8 threads times 200 sends gives 1600 calls of the handler.
    EXPECT_EQ(handled.load(), kThreads * kEach);
}

TEST_F(SendTest, NoWakeIsLostWhetherTheReceiverSpinsOrSleeps) {
    // Gaps around the receiver's short busy wait after a sent message: some
    // messages find it spinning, some find it going to sleep, some asleep.
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    std::atomic<bool> done{false};
    set_handler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_USER + 7)
            return LRESULT(wp + 1);
        if (msg == WM_USER + 8)
            done = true;
        return kDefault;
    });
    std::atomic<int> wrong{0};
    std::thread sender([&] {
        // The gaps in microseconds cycle through six values, so 240 rounds use each one 40 times.
        const int gaps_us[] = {0, 20, 45, 55, 120, 2500};
        for (int i = 0; i < 240; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(gaps_us[i % 6]));
            // Every third round, a post is queued ahead of the send, so the receiver also wakes
            // with posted work waiting.
            if (i % 3 == 0)
                PostMessageW(w, WM_USER + 9, 0, 0);
            // The handler returns wParam + 1, so round 5 expects 6.
            if (SendMessageW(w, WM_USER + 7, WPARAM(i), 0) != i + 1)
                ++wrong;
        }
        PostMessageW(w, WM_USER + 8, 0, 0);
    });
    pump_until(done);
    sender.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SendTest, ThreadBlockedInSendStillAnswersMessagesSentToIt) {
    // The UI thread sends to a window of thread B; B's handler sends back to
    // the UI thread's window before answering. Neither may deadlock.
    HWND mine = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    set_handler(mine, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        return msg == WM_USER + 2 ? LRESULT(wp + 1) : kDefault;
    });
    std::atomic<HWND> theirs{nullptr};
    std::atomic<DWORD> b_tid{0};
    std::thread b([&] {
        HWND h = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
        // B's handler captures mine by value, because B's thread outlives nothing of this lambda's
        // frame beyond the join.
        set_handler(h, [mine](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
            if (msg == WM_USER + 1)
                return SendMessageW(mine, WM_USER + 2, wp * 10, 0) * 2;
            return kDefault;
        });
        b_tid = tv_current_thread_id();
        theirs = h;
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0))
            DispatchMessageW(&m);
        DestroyWindow(h);
    });
    // Spins until B has published its window; b_tid is stored before theirs, so it is also set by
    // then.
    while (!theirs) // B has not made its window yet
        std::this_thread::yield();
    // While blocked in this send, the UI thread must still run the WM_USER + 2 that B sends back
    // to mine, or B would wait forever.
    EXPECT_EQ(SendMessageW(theirs, WM_USER + 1, 4, 0), (4 * 10 + 1) * 2);
    // B's GetMessageW returns false on the quit, and B destroys its window on its own thread
    // before the join.
    PostThreadMessageW(b_tid, WM_QUIT, 0, 0);
    b.join();
}

// The window is made on thread t and ends with it. The stale handle then fails IsWindow, a send to
// it returns 0 and a post to it fails.
TEST_F(SendTest, WindowsOfAThreadThatEndedAreGoneAndAnswerNothing) {
    HWND h = nullptr;
    std::thread t([&] { h = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10}); });
    t.join();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 1, 1), 0);
    EXPECT_FALSE(PostMessageW(h, WM_USER + 1, 1, 1));
}

TEST_F(SendTest, SameThreadSendIsADirectCall) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    int depth = 0;
    set_handler(w, [&](HWND self, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg != WM_USER + 3)
            return kDefault;
        ++depth;
        // Recurses from 5 down to 0: wp 0 answers 1, and each level adds 1, so 5 answers 6 over 6
        // calls.
        return wp == 0 ? 1 : SendMessageW(self, WM_USER + 3, wp - 1, 0) + 1;
    });
    EXPECT_EQ(SendMessageW(w, WM_USER + 3, 5, 0), 6);
    EXPECT_EQ(depth, 6);
    // Same-thread sends are direct calls, so the queue stays empty and pump sees nothing.
    EXPECT_TRUE(pump().empty()); // nothing went through the queue
}

} // namespace
