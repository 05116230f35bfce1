// Internal state of the window layer: window objects, classes and the per-
// thread queues. Window data lives under one lock (`tree_mutex()`), which is
// never held while a window procedure runs; a queue's own lock may be taken
// while the tree lock is held, never the other way round.
#pragma once

#include "drivers/driver.h"
#include "gfx/gdi.h"
#include "gfx/region.h"
#include "gfx/surface.h"
#include "win/winuser.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace tv::win {

struct ThreadQueue;
using QueuePtr = std::shared_ptr<ThreadQueue>;

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON icon_small = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<const WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr; // null for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, topmost first
    // Window and client rectangles in the parent's client coordinates (screen
    // coordinates for top-level windows).
    RECT rect{};
    RECT client{};
    std::wstring text;
    LONG_PTR user_data = 0;
    LONG_PTR id = 0;
    std::vector<unsigned char> extra; // cbWndExtra bytes
    QueuePtr queue;
    DWORD tid = 0;
    HICON icon_big = nullptr;
    HICON icon_small = nullptr;
    bool destroying = false;
    bool created = false;

    // Painting: update region in client coordinates; the frame separately.
    gfx::Region update;
    bool erase_pending = false;
    bool frame_pending = false;
    bool internal_paint = false;
    std::optional<gfx::Region> shape; // window coordinates

    RECT restore_rect{}; // normal position while minimised or maximised

    // Top-level windows only.
    gfx::SurfacePtr surface;
    drv::NativeWindow native = 0;

    std::uintptr_t native_view = 0; // a display view over the client area (native_view.h)
};

struct SentMessage;
using SentPtr = std::shared_ptr<SentMessage>;

namespace ipc {
struct Connection;
}

enum class SentOp : int { send, show_window, set_foreground, set_window_pos };

// A message sent to another thread's window, waiting for its answer.
struct SentMessage {
    SentOp op = SentOp::send;
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wp = 0;
    LPARAM lp = 0;
    LONG_PTR args[6]{};
    LRESULT result = 0;
    std::atomic<bool> done{false};
    QueuePtr reply_to;                           // in-process sender, woken when done
    std::shared_ptr<ipc::Connection> reply_conn; // cross-process sender
};

struct RawInput {
    enum Kind { move, button_event, wheel, leave, key, text } kind = move;
    HWND top = nullptr;
    int x = 0, y = 0; // screen coordinates
    drv::MouseButton button = drv::MouseButton::left;
    bool down = false;
    int delta = 0;
    unsigned vk = 0;
    unsigned mods = 0;
    char32_t ch = 0;
    DWORD time = 0;
    std::uint64_t seq = 0; // order of arrival in its queue
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    std::uint64_t due;
    TIMERPROC proc;
};

struct ThreadQueue {
    DWORD tid = 0;
    int wake_fd = -1;                    // eventfd
    std::atomic<std::uint32_t> wakes{0}; // bumped by every wake()
    std::atomic<bool> sleeping{false};   // the owner is in sleep(): wake() writes wake_fd
    std::mutex mu;
    std::deque<SentPtr> sent;
    std::deque<MSG> posted;
    std::deque<RawInput> input;
    std::vector<Timer> timers;
    std::uint64_t input_seq = 0;
    bool quit = false;
    int quit_code = 0;
    bool alive = true;

    // Per-thread input state (touched only by the owning thread).
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND last_mouse = nullptr; // window under the pointer, for leave tracking
    struct Click {
        HWND hwnd = nullptr;
        UINT msg = 0;
        DWORD time = 0;
        POINT pt{};
    } last_click;
    struct Track {
        HWND hwnd = nullptr;
        DWORD flags = 0;
        DWORD hover_time = 400;
        std::uint64_t hover_due = 0;
        POINT hover_pt{};
    } track;
    int send_depth = 0;             // >0 while handling a message sent from another thread
    std::uint64_t last_sent_ns = 0; // when this thread last answered a sent message
    DWORD msg_time = 0;
    POINT msg_pt{};
    BYTE keys[256]{};

    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;
    void wake();
    // Sleeps unless a wake came after the count `seen`, until one comes, the
    // descriptor `extra` (when given) is ready, or `timeout_ms` (-1: none)
    // passes. A stale wake may end it early: callers check and wait again.
    void sleep(std::uint32_t seen, pollfd* extra, int timeout_ms);
    // Busy-waits up to `budget_ns` for a wake after the count `seen`. Sleeping
    // in poll and being woken costs an idle processor's wake-up, tens of
    // microseconds on a virtual machine, which a stream of sent messages
    // would pay twice a message.
    bool spin_for_wake(std::uint32_t seen, std::uint64_t budget_ns);
};

// --- Globals ----------------------------------------------------------------------------
std::recursive_mutex& tree_mutex();
// The window object, or null. Call with the tree lock held.
Window* find_window(HWND hwnd);
std::unordered_map<HWND, std::unique_ptr<Window>>& all_windows();
std::vector<HWND>& top_levels(); // z-order, topmost first
HWND desktop_handle();

QueuePtr current_queue(); // created on first use
QueuePtr queue_of_thread(DWORD tid);
DWORD current_tid();

// --- Driver ----------------------------------------------------------------------------
const drv::Driver& driver();
std::uint64_t now_ms();
std::uint64_t monotonic_ns(); // the real clock, whatever the driver's clock says
void ensure_driver();

// The hot keys a window registered go with it (input.cpp).
void release_hot_keys(HWND hwnd);

// --- Native views (native_views.cpp) -------------------------------------------------------
// Places the views of `root` and its descendants again (no tree lock held).
void place_native_views(HWND root);
void destroy_native_view(std::uintptr_t view);

// --- Helpers (tree lock held) ---------------------------------------------------------------
POINT client_origin_screen(const Window* w);
RECT window_rect_screen(const Window* w);
Window* top_level_of(Window* w);
// Offset of the window's rectangle within its top-level window's surface.
POINT window_origin_in_top(const Window* w);
bool is_visible_chain(const Window* w);
bool is_enabled_chain(const Window* w);

// --- Message internals ----------------------------------------------------------------------
LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Sends with the op run on the window's own thread; `result` gets its answer.
LRESULT send_op(const SentPtr& m);
// Queues an operation to the owning thread without waiting.
bool queue_op(const SentPtr& m);
// Which messages a GetMessage/PeekMessage call asks for. Built before any
// queue lock is taken, so matching never needs the tree lock.
struct MsgFilter {
    HWND hwnd = nullptr; // null: any; (HWND)-1: thread messages only
    UINT first = 0, last = 0;
    std::vector<HWND> family; // hwnd and its descendants
    static MsgFilter make(HWND hwnd, UINT first, UINT last);
    bool matches(const MSG& m) const;
    bool wants(UINT msg) const {
        return (first == 0 && last == 0) || (msg >= first && msg <= last);
    }
};
HWND top_of_native(drv::NativeWindow native);
LRESULT run_sent_locally(SentMessage& m);
void finish_sent(const SentPtr& m, LRESULT result);
bool post_to_window(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void post_input(const RawInput& in);
void wake_all_queues();
void process_sent_messages(ThreadQueue& q);
bool is_driver_thread();

// Input and paint generation, owning thread only.
bool take_input_message(ThreadQueue& q, MSG* out, const MsgFilter& filter, bool remove);
bool take_paint_message(ThreadQueue& q, MSG* out, HWND filter);
bool take_timer_message(ThreadQueue& q, MSG* out, const MsgFilter& filter, bool remove);
std::optional<std::uint64_t> next_timer_due(ThreadQueue& q);
void forget_window_input(ThreadQueue& q, HWND hwnd);

// Painting internals.
void invalidate_window_locked(Window* w, const gfx::Region* rgn_client, UINT flags);
void present_top(HWND top, RECT dirty_in_top);
void paint_default_frame(HWND hwnd);
void erase_background(HWND hwnd, HDC dc);

// Non-client metrics by style: frame widths and caption height.
RECT default_nc_insets(DWORD style, DWORD ex_style);
LRESULT default_hit_test(HWND hwnd, POINT screen);
void update_client_rect(HWND hwnd, bool send_calc);

// Cross-process.
namespace ipc {
bool allocate_handle(HWND* out, bool top_level);
void release_handle(HWND hwnd);
// Runs an operation on a window of another process. `handled` false when the
// handle is not foreign at all (no entry).
LRESULT remote_call(HWND hwnd, int op, UINT msg, const LONG_PTR args[6], bool* handled);
bool is_allowed_peer(unsigned peer_uid, unsigned self_uid);
void reply(const std::shared_ptr<Connection>& conn, LRESULT result, bool ok);
enum Op : int {
    op_send = 1,
    op_post,
    op_is_window,
    op_show_window,
    op_set_foreground,
    op_set_window_pos
};
} // namespace ipc

} // namespace tv::win
