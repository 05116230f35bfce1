/*
 * Tests the thread calls. A handle stays unsignalled until the routine returns, then keeps its
 * exit code; CREATE_SUSPENDED holds the routine until ResumeThread; closing a running thread's
 * handle leaves it running; ids are distinct; and the tick counts agree. Slot records what a
 * thread saw, and Gate owns the manual-reset event the threads block on, so each test decides when
 * its threads end.
 */
#include "base/clock.h"
#include "base/sync.h"
#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

namespace {

// What a thread saw: its own id, whether it ran; it waits on `open` first.
struct Slot {
    // Not owned by Slot; Gate creates and closes it, and plain slots borrow a Gate's event.
    HANDLE open = nullptr;
    std::atomic<DWORD> seen_id{0};
    std::atomic<bool> ran{false};
};

struct Gate : Slot {
    // Manual reset, so one SetEvent frees every thread waiting on it.
    Gate() { open = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Gate() { CloseHandle(open); }
};

DWORD WINAPI wait_then_42(LPVOID p) {
    auto* gate = static_cast<Slot*>(p);
    // Stored before the wait, so the id can be read while the thread is still blocked.
    gate->seen_id = GetCurrentThreadId();
    WaitForSingleObject(gate->open, INFINITE);
    gate->ran = true;
    return 42;
}

unsigned WINAPI mark_ran(void* p) {
    static_cast<Slot*>(p)->ran = true;
    return 7;
}

} // namespace

TEST(Thread, HandleSignalsTheEndAndKeepsTheExitCode) {
    Gate gate;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, wait_then_42, &gate, 0, &id);
    ASSERT_NE(nullptr, t);
    EXPECT_NE(0u, id);
    EXPECT_NE(GetCurrentThreadId(), id);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
    // The thread is blocked on the gate, so its handle does not signal within 20 ms.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t, 20));

    SetEvent(gate.open);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, INFINITE));
    EXPECT_EQ(id, gate.seen_id.load()); // the id given out is the thread's own
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(42u, code);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 0)); // stays signalled
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST(Thread, SuspendedThreadWaitsForResume) {
    Gate gate;
    unsigned id = 0;
    const std::uintptr_t t = _beginthreadex(nullptr, 0, mark_ran, &gate, CREATE_SUSPENDED, &id);
    ASSERT_NE(0u, t);
    EXPECT_NE(0u, id);
    HANDLE h = reinterpret_cast<HANDLE>(t);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(h, 20));
    EXPECT_FALSE(gate.ran);
    // A thread created suspended reports a previous count of 1; a second ResumeThread after the
    // end reports 0.
    EXPECT_EQ(1u, ResumeThread(h));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, INFINITE));
    EXPECT_TRUE(gate.ran);
    EXPECT_EQ(0u, ResumeThread(h));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(7u, code);
    CloseHandle(h);
}

TEST(Thread, ClosingTheHandleOfARunningThreadDetachesIt) {
    // Static so the capture-less routine can reach them without a parameter.
    static Gate gate;
    static HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            WaitForSingleObject(gate.open, INFINITE);
            SetEvent(done);
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(CloseHandle(t));
    SetEvent(gate.open);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, INFINITE));
}

TEST(Thread, IdsAreDistinctAmongLiveThreads) {
    Gate gate;
    std::vector<Slot> slots(8);
    std::vector<HANDLE> threads;
    std::set<DWORD> ids{GetCurrentThreadId()};
    for (auto& slot : slots) {
        // All eight share one gate, so they are alive at the same time and their ids must differ.
        slot.open = gate.open; // all wait on one gate, so all live at once
        DWORD id = 0;
        threads.push_back(CreateThread(nullptr, 0, wait_then_42, &slot, 0, &id));
        ASSERT_NE(nullptr, threads.back());
        ids.insert(id);
    }
    // Eight thread ids plus the main thread's make nine distinct values.
    EXPECT_EQ(slots.size() + 1, ids.size());
    SetEvent(gate.open);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(static_cast<DWORD>(threads.size()),
                                                    threads.data(), TRUE, INFINITE));
    for (auto& slot : slots)
        EXPECT_TRUE(ids.count(slot.seen_id));
    for (HANDLE t : threads)
        CloseHandle(t);
}

TEST(Thread, TickCountsAgree) {
    const ULONGLONG before = GetTickCount64();
    const DWORD ticks = GetTickCount();
    const ULONGLONG after = GetTickCount64();
    // Unsigned 32-bit subtraction survives a wrap: with before's low half at 0xFFFFFFF0 and ticks
    // at 0x00000005, the difference is 0x15, which must not exceed after minus before.
    EXPECT_LE(before, after);
    // The 32-bit count is the low half of the 64-bit one, wrap included.
    EXPECT_LE(static_cast<DWORD>(ticks - static_cast<DWORD>(before)),
              static_cast<DWORD>(after - before));
}
