/*
 * Tests events, waits, mutexes, critical sections and handle values. on_other_thread runs a lambda
 * on a fresh thread and returns its result as the exit code, so ownership and blocking checks from
 * a second thread come back as plain numbers. Waiters starts threads that block on one event and
 * counts how many got past it, which shows how many waiters a set releases. contend drives a lock
 * from eight threads and catches overlap or lost updates.
 */
#include "base/mutex.h"
#include "base/sync.h"
#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <vector>

namespace {

// Runs `body` on a new thread and waits for it.
DWORD on_other_thread(std::function<DWORD()> body) {
    // The capture-less lambda converts to a thread routine; it gets the address of `body`, which
    // lives on this stack, so the function must wait for the thread before returning.
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { return (*static_cast<std::function<DWORD()>*>(p))(); },
        &body, 0, nullptr);
    EXPECT_NE(nullptr, t);
    WaitForSingleObject(t, INFINITE);
    DWORD code = 0;
    // The lambda's DWORD result becomes the exit code, which is how tests carry wait results and
    // error codes back.
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    return code;
}

struct Waiters {
    HANDLE event;
    // Atomic because every waiter thread increments it.
    std::atomic<int> through{0};
    std::vector<HANDLE> threads;

    // Each thread reads through `this`, so a Waiters object must outlive its threads; the tests
    // wait for all of them before it leaves scope.
    Waiters(HANDLE e, int n) : event(e) {
        for (int i = 0; i < n; ++i)
            threads.push_back(CreateThread(
                nullptr, 0,
                [](LPVOID p) -> DWORD {
                    auto* self = static_cast<Waiters*>(p);
                    WaitForSingleObject(self->event, INFINITE);
                    ++self->through;
                    return 0;
                },
                this, 0, nullptr));
    }
    // Only closes the handles; it does not wait for the threads.
    ~Waiters() {
        for (HANDLE t : threads)
            CloseHandle(t);
    }
    // Waits on the thread handles, so it reports threads ending: wait-all returns once every
    // waiter got through the event.
    DWORD wait(BOOL all, DWORD ms) {
        return WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), all, ms);
    }
};

} // namespace

TEST(Event, AutoResetLetsOneWaiterThroughPerSet) {
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(nullptr, e);
    Waiters w(e, 3);
    std::vector<HANDLE> pending = w.threads;
    for (int released = 1; released <= 3; ++released) {
        ASSERT_TRUE(SetEvent(e));
        // One waiter gets through and ends...
        const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(pending.size()), pending.data(),
                                               FALSE, INFINITE);
        ASSERT_LT(r, WAIT_OBJECT_0 + pending.size());
        // WAIT_OBJECT_0 is 0, so r is the index of the finished thread: with three pending, r of 1
        // removes the second handle.
        pending.erase(pending.begin() + r);
        // ...and no other one came with it.
        if (!pending.empty()) {
            // 30 ms with no other waiter ending shows the set released only one.
            EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(static_cast<DWORD>(pending.size()),
                                                           pending.data(), FALSE, 30));
        }
        // through counts waiters released so far: 1, 2, then 3 over the rounds.
        EXPECT_EQ(released, w.through.load());
    }
    EXPECT_EQ(WAIT_OBJECT_0, w.wait(TRUE, INFINITE));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(e, 0)); // each set was used up
    CloseHandle(e);
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet) {
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Waiters w(e, 4);
    // Before the set, none of the four may get through within 20 ms.
    EXPECT_EQ(WAIT_TIMEOUT, w.wait(FALSE, 20));
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(WAIT_OBJECT_0, w.wait(TRUE, INFINITE));
    EXPECT_EQ(4, w.through.load());
    // A manual-reset event stays signalled after releasing everyone, until ResetEvent.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(e, 0));
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(e, 0));
    CloseHandle(e);

    HANDLE initially_set = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    // Created signalled and auto-reset: the first wait takes the signal, the second finds it gone.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(initially_set, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(initially_set, 0));
    CloseHandle(initially_set);
    // Names would promise sharing with other processes, which events lack.
    EXPECT_EQ(nullptr, CreateEventW(nullptr, TRUE, FALSE, L"shared"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), GetLastError());
}

TEST(Wait, BadArgumentsFail) {
    HANDLE e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    const HANDLE twice[] = {e, e};
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL all;
        DWORD error;
        const char* why;
    };
    const HANDLE bogus[] = {reinterpret_cast<HANDLE>(0x7ffc)};
    const HANDLE null_handle[] = {nullptr};
    const Case cases[] = {
        {0, twice, FALSE, ERROR_INVALID_PARAMETER, "no handles"},
        {MAXIMUM_WAIT_OBJECTS + 1, twice, FALSE, ERROR_INVALID_PARAMETER, "too many"},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER, "same object twice in a wait-all"},
        {1, bogus, FALSE, ERROR_INVALID_HANDLE, "never a handle"},
        {1, null_handle, FALSE, ERROR_INVALID_HANDLE, "null"},
    };
    for (const auto& c : cases) {
        // A zero timeout keeps every case from blocking; each must give WAIT_FAILED and leave the
        // listed error.
        EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(c.count, c.handles, c.all, 0)) << c.why;
        EXPECT_EQ(static_cast<DWORD>(c.error), GetLastError()) << c.why;
    }
    // The event is set, so the wait-any returns index 0 even with the handle listed twice.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, twice, FALSE, 0)); // wait-any allows it
    CloseHandle(e);
    // A closed handle fails like any invalid one.
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(e, 0));
}

TEST(Wait, AnyReportsTheLowestSignalledIndex) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE c = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    const HANDLE all[] = {a, b, c};
    // b and c are set and a is not: wait-any returns the lowest set index, 1, while wait-all times
    // out because a is clear.
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(3, all, FALSE, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, all, TRUE, 0));
    SetEvent(a);
    // Manual reset keeps b and c set, so after setting a every object is signalled.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(3, all, TRUE, 0));
    for (HANDLE h : all)
        CloseHandle(h);
}

TEST(Wait, AllTakesEveryObjectOrNone) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE both[] = {mutex, event};
    // The mutex is free but the event is not, so the wait-all times out.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, TRUE, 10));
    // The failed wait must not have kept the free mutex.
    EXPECT_EQ(WAIT_OBJECT_0, on_other_thread([&] {
                  const DWORD r = WaitForSingleObject(mutex, 0);
                  // Released before returning, so the mutex is free for the wait-all below.
                  ReleaseMutex(mutex);
                  return r;
              }));
    SetEvent(event);
    // Both are now free: the wait-all takes the mutex and consumes the event in one step.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, INFINITE));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0)); // auto-reset taken
    // The wait-all left the mutex owned by this thread, so another thread cannot take it.
    EXPECT_EQ(WAIT_TIMEOUT, on_other_thread([&] { return WaitForSingleObject(mutex, 0); }));
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
    CloseHandle(event);
}

TEST(Mutex, OwnershipIsRecursiveAndPerThread) {
    // Created owned: the owner's count starts at 1.
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    // The count rises to 2.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0)); // owner again
    EXPECT_EQ(WAIT_TIMEOUT, on_other_thread([&] { return WaitForSingleObject(m, 0); }));
    // Only the owner may release; the lambda returns 0 on success or the error code.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_OWNER),
              on_other_thread([&] { return ReleaseMutex(m) ? 0 : GetLastError(); }));
    EXPECT_TRUE(ReleaseMutex(m));
    // The count is back to 1, so the mutex is still owned.
    EXPECT_EQ(WAIT_TIMEOUT, on_other_thread([&] { return WaitForSingleObject(m, 0); }));
    EXPECT_TRUE(ReleaseMutex(m));
    // The count is 0; one more release fails with ERROR_NOT_OWNER.
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_OWNER), GetLastError());
    EXPECT_EQ(WAIT_OBJECT_0, on_other_thread([&] {
                  const DWORD r = WaitForSingleObject(m, 0);
                  ReleaseMutex(m);
                  return r;
              }));
    CloseHandle(m);
}

namespace {

// Many threads bump a plain counter under a lock; any overlap of two
// holders or a lost update shows in the flag or the total.
template <typename Enter, typename Leave> void contend(Enter enter, Leave leave) {
    // With 8 threads of 20000 rounds each, the expected counter is 160000.
    constexpr int threads = 8;
    constexpr int rounds = 20000;
    struct Shared {
        Enter enter;
        Leave leave;
        // Not atomic: only mutual exclusion keeps its increments from being lost.
        long counter = 0;
        std::atomic<bool> inside{false};
        std::atomic<int> overlaps{0};
    } shared{enter, leave};
    std::vector<HANDLE> handles;
    for (int i = 0; i < threads; ++i)
        handles.push_back(CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* s = static_cast<Shared*>(p);
                for (int r = 0; r < rounds; ++r) {
                    s->enter();
                    s->enter(); // recursive, as on Windows
                    // exchange sets the flag and returns the old value; finding it already true
                    // means a second thread is inside at the same time.
                    if (s->inside.exchange(true))
                        ++s->overlaps;
                    ++s->counter;
                    s->inside = false;
                    s->leave();
                    s->leave();
                }
                return 0;
            },
            &shared, 0, nullptr));
    // Eight handles stay below MAXIMUM_WAIT_OBJECTS, so one wait-all covers them.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(threads, handles.data(), TRUE, INFINITE));
    for (HANDLE h : handles)
        CloseHandle(h);
    EXPECT_EQ(0, shared.overlaps.load());
    EXPECT_EQ(static_cast<long>(threads) * rounds, shared.counter);
}

} // namespace

// One harness, three locks: the CCriticalSection class, a raw CRITICAL_SECTION, and a mutex driven
// by wait and release.
TEST(CriticalSection, ExcludesUnderContention) {
    CCriticalSection section;
    contend([&] { section.Lock(); }, [&] { section.Unlock(); });

    CRITICAL_SECTION raw;
    InitializeCriticalSection(&raw);
    contend([&] { EnterCriticalSection(&raw); }, [&] { LeaveCriticalSection(&raw); });
    DeleteCriticalSection(&raw);

    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    contend([&] { WaitForSingleObject(mutex, INFINITE); }, [&] { ReleaseMutex(mutex); });
    CloseHandle(mutex);
}

TEST(CriticalSection, SingleLockAndTimeouts) {
    CCriticalSection section;
    {
        // TRUE locks the section on construction.
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        // A timed Lock from another thread returns FALSE once its 10 ms pass.
        EXPECT_EQ(FALSE, static_cast<BOOL>(on_other_thread([&] { return section.Lock(10); })));
        CRITICAL_SECTION raw;
        InitializeCriticalSection(&raw);
        EnterCriticalSection(&raw);
        EXPECT_FALSE(on_other_thread([&] { return TryEnterCriticalSection(&raw); }));
        LeaveCriticalSection(&raw);
        // After LeaveCriticalSection the other thread's try succeeds; it leaves again so the
        // section is unowned when deleted.
        EXPECT_TRUE(on_other_thread([&] {
            const BOOL got = TryEnterCriticalSection(&raw);
            if (got)
                LeaveCriticalSection(&raw);
            return got;
        }));
        DeleteCriticalSection(&raw);
    }
    // The scope's end unlocked it.
    EXPECT_TRUE(on_other_thread([&] {
        CSingleLock lock(&section);
        // A zero-timeout lock from another thread succeeds only because the first lock's
        // destructor released the section.
        return lock.Lock(0);
    }));
}

TEST(Handles, ValuesAreSmallUniqueAndNotReusedWhileOpen) {
    std::vector<HANDLE> open;
    std::set<HANDLE> seen;
    for (int i = 0; i < 200; ++i) {
        HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(h) % 4);
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(h), 0x100000000u);
        // seen keeps values of closed handles too, so a value handed out again fails the insert.
        EXPECT_TRUE(seen.insert(h).second);
        open.push_back(h);
        // On even i the oldest open handle is closed: after 200 creations, 100 are closed and 100
        // still open.
        if (i % 2 == 0) { // close some on the way; their values must not come back
            EXPECT_TRUE(CloseHandle(open.front()));
            open.erase(open.begin());
        }
    }
    for (HANDLE h : open)
        EXPECT_TRUE(CloseHandle(h));
    // open.front() was closed by the loop above, so this second close fails.
    EXPECT_FALSE(CloseHandle(open.front()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_TRUE(CloseHandle(GetCurrentThread())); // pseudo handles close quietly
}
