// Timers on the headless test clock: nothing here waits on real time.
#include "test_env.h"

#include <atomic>
#include <thread>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// Each test gets a window whose handler records WM_TIMER ids. advance moves the headless clock,
// dispatches what became due, and returns only the ids fired during that step.
class TimerTest : public WinTest {
protected:
    HWND w = nullptr;
    std::vector<UINT_PTR> fired;
    void SetUp() override {
        WinTest::SetUp();
        w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
        set_handler(w, [this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
            if (msg == WM_TIMER)
                fired.push_back(wp);
            return kDefault;
        });
    }
    std::vector<UINT_PTR> advance(std::uint64_t ms) {
        fired.clear();
        headless::advance_clock(ms);
        pump();
        return fired;
    }
};

using Ids = std::vector<UINT_PTR>;

TEST_F(TimerTest, FiresWhenDueAndCoalescesMissedPeriods) {
    SetTimer(w, 1000, 100, nullptr);
    EXPECT_EQ(advance(99), Ids{}) << "not due yet";
    EXPECT_EQ(advance(1), Ids{1000});
    // The clock goes from 100 to 450, past the periods due at 200, 300 and 400, yet the queue
    // holds one WM_TIMER.
    EXPECT_EQ(advance(350), Ids{1000}) << "three periods late still gives one WM_TIMER";
    // The timer fired at 450, so the next one is due at 550. The clock reaches 549 here and 550 on
    // the next line.
    EXPECT_EQ(advance(99), Ids{}) << "the next period counts from the last WM_TIMER";
    EXPECT_EQ(advance(1), Ids{1000});
}

TEST_F(TimerTest, SettingAnIdAgainRestartsItAndKillStopsIt) {
    SetTimer(w, 7, 100, nullptr);
    advance(60);
    // Resetting at 60 moves the due time to 160, so the clock reaching 120 fires nothing and 160
    // fires.
    SetTimer(w, 7, 100, nullptr);
    EXPECT_EQ(advance(60), Ids{}) << "restarted at 60";
    EXPECT_EQ(advance(40), Ids{7});
    SetTimer(w, 8, 30, nullptr);
    EXPECT_EQ(advance(30), Ids{8});
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7)) << "already gone";
    // Timer 7 is gone. Over 100 ms, timer 8 with a 30 ms period is due several times but gives one
    // message.
    EXPECT_EQ(advance(100), Ids{8});
    DestroyWindow(w);
    EXPECT_EQ(advance(100), Ids{}) << "a destroyed window's timers die with it";
}

TEST_F(TimerTest, TimerProcIsCalledByDispatch) {
    static std::atomic<int> calls{0};
    calls = 0;
    // A lambda without captures converts to TIMERPROC, which is why calls is static.
    SetTimer(w, 3, 50, [](HWND, UINT msg, UINT_PTR id, DWORD) {
        if (msg == WM_TIMER && id == 3)
            ++calls;
    });
    // With a TIMERPROC set, dispatching WM_TIMER calls the proc, and the window handler never sees
    // the message.
    EXPECT_EQ(advance(50), Ids{}) << "the proc takes it, not the window";
    EXPECT_EQ(calls.load(), 1);
    KillTimer(w, 3);
}

TEST_F(TimerTest, AThreadWaitingInGetMessageWakesWhenTheClockMoves) {
    std::atomic<bool> ready{false};
    std::atomic<UINT> got{0};
    std::thread t([&] {
        HWND mine = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
        SetTimer(mine, 5, 1000, nullptr);
        ready = true;
        MSG m;
        if (GetMessageW(&m, nullptr, 0, 0))
            got = m.message;
        DestroyWindow(mine);
    });
    while (!ready)
        std::this_thread::yield();
    // The main thread moves the clock while t waits in GetMessageW. If the wake were missed, the
    // join below would hang.
    headless::advance_clock(1000);
    t.join();
    EXPECT_EQ(got.load(), UINT(WM_TIMER));
}

} // namespace
