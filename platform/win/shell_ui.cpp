/*
 * Implements part of the Win32 shell and user API (tray icon, message boxes, file and folder
 * choosers, global memory and a text-only clipboard) by forwarding to the display driver's
 * optional hooks. Each hook is checked before use, and a missing one yields failure or a fallback
 * answer. Global memory handles are the addresses of heap Blocks held in a mutex-guarded list, so
 * every Global* call searches that list. Clipboard Set, Get and Empty succeed only for the thread
 * that opened it, and the blocks GetClipboardData hands out are freed when that thread closes it.
 */
#include "win/shell_ui.h"

#include "base/codepage.h"
#include "win/internal.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tv::win {
namespace {

// Maps any window handle to the native handle of its top-level window, under the tree lock.
// Unknown handles, or windows with no top level, give 0.
drv::NativeWindow native_of(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    Window* top = w ? top_level_of(w) : nullptr;
    return top ? top->native : 0;
}

// --- Global memory: a block with its size, handed out by address. -------------------
struct Block {
    // The block's whole contents. GlobalSize reports its size, and GlobalLock returns its data
    // pointer.
    std::vector<unsigned char> bytes;
};

// Guards the blocks() list and the bytes of every Block in it.
std::mutex& memory_mutex() {
    static std::mutex m;
    return m;
}

// Owns every live block. A handle is the Block's own address, which stays valid as the vector
// grows because the unique_ptr targets never move.
std::vector<std::unique_ptr<Block>>& blocks() {
    static std::vector<std::unique_ptr<Block>> all;
    return all;
}

// Linear search by address, and the caller must hold memory_mutex. Freed or foreign handles give
// null.
Block* find_block(HGLOBAL h) {
    for (auto& b : blocks())
        if (reinterpret_cast<HGLOBAL>(b.get()) == h)
            return b.get();
    return nullptr;
}

// --- Clipboard state ---------------------------------------------------------------
struct Clipboard {
    // Guards open, opener and handed_out together.
    std::mutex mu;
    bool open = false;
    // Thread id of the opener, meaningful only while open is true.
    DWORD opener = 0;
    // What GetClipboardData handed out; freed when the clipboard closes.
    std::vector<HGLOBAL> handed_out;
};

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

// Set, Get and Empty all require this. Another thread sees false even while the clipboard is open.
bool opened_by_this_thread() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mu);
    return c.open && c.opener == current_tid();
}

// Called without memory_mutex held, because GlobalAlloc and GlobalLock each take it. The size
// includes the terminator, and a zero size skips the copy.
HGLOBAL make_block(const void* data, std::size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (h && size)
        std::memcpy(GlobalLock(h), data, size);
    return h;
}

} // namespace
} // namespace tv::win

using namespace tv::win;

// Copies into the driver's TrayIcon only the fields that uFlags names, then dispatches on the NIM_
// code. A missing hook or an unknown code gives FALSE, and the HWND value together with uID is the
// icon's key.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    if (!data || !data->hWnd)
        return FALSE;
    const tv::drv::Driver& d = driver();
    tv::drv::TrayIcon icon;
    icon.owner = reinterpret_cast<std::uintptr_t>(data->hWnd);
    icon.id = data->uID;
    if (data->uFlags & NIF_MESSAGE)
        icon.callback_message = data->uCallbackMessage;
    if (data->uFlags & NIF_TIP)
        icon.tip = data->szTip;
    if (data->uFlags & NIF_ICON)
        icon.icon = reinterpret_cast<std::uintptr_t>(data->hIcon);
    switch (message) {
    case NIM_ADD:
        return d.tray_add && d.tray_add(&icon);
    case NIM_MODIFY:
        return d.tray_modify && d.tray_modify(&icon);
    case NIM_DELETE:
        // Deletion passes only the owner and id, not the rest of the icon.
        return d.tray_delete && d.tray_delete(icon.owner, icon.id);
    default:
        return FALSE;
    }
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const tv::drv::Driver& d = driver();
    // The low four bits pick the button set, and the fallback is the cancel-like button. For
    // example, MB_YESNO (4) falls back to IDNO and MB_OK (0) to IDOK.
    const UINT buttons = type & 0x0F;
    const int fallback = (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL) ? IDCANCEL
                         : buttons == MB_YESNO                                 ? IDNO
                                                                               : IDOK;
    if (!d.message_box)
        return fallback;
    // Only an owner that was enabled is disabled and later re-enabled, so an owner that was
    // already disabled stays disabled.
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    const int answer =
        d.message_box(native_of(owner), text ? text : L"", caption ? caption : L"", type);
    if (disable)
        EnableWindow(owner, TRUE);
    // A driver answer of zero or less, such as 0, is replaced by the fallback.
    return answer > 0 ? answer : fallback;
}

namespace tv::win {

namespace {

// Runs `ask` with the owner disabled, as a modal chooser does.
template <class F> bool modal_choice(HWND owner, F ask) {
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    const bool chosen = ask();
    if (disable)
        EnableWindow(owner, TRUE);
    return chosen;
}

} // namespace

bool choose_file(HWND owner, bool save, LPCWSTR title, LPCWSTR initial, std::wstring* out) {
    const tv::drv::Driver& d = driver();
    if (!d.choose_file || !out)
        return false;
    // The buffer holds 4096 zero-filled wide characters and its capacity is passed in characters.
    // out is read up to the first zero.
    std::vector<wchar_t> path(4096, L'\0');
    return modal_choice(owner, [&] {
        if (!d.choose_file(native_of(owner), save, title ? title : L"", initial ? initial : L"",
                           path.data(), int(path.size())))
            return false;
        *out = path.data();
        // A driver success with an empty path counts as no choice, though out has already been
        // overwritten.
        return !out->empty();
    });
}

bool choose_folder(HWND owner, LPCWSTR title, std::wstring* out) {
    const tv::drv::Driver& d = driver();
    if (!d.choose_folder || !out)
        return false;
    std::vector<wchar_t> path(4096, L'\0');
    return modal_choice(owner, [&] {
        if (!d.choose_folder(native_of(owner), title ? title : L"", path.data(), int(path.size())))
            return false;
        *out = path.data();
        return !out->empty();
    });
}

} // namespace tv::win

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    auto block = std::make_unique<Block>();
    block->bytes.assign(bytes, 0); // zeroed whatever GMEM_ZEROINIT says
    (void)flags;
    std::lock_guard lock(memory_mutex());
    // The handle returned is the new Block's address, taken after the push_back.
    blocks().push_back(std::move(block));
    return reinterpret_cast<HGLOBAL>(blocks().back().get());
}

LPVOID GlobalLock(HGLOBAL memory) {
    std::lock_guard lock(memory_mutex());
    Block* b = find_block(memory);
    return b ? b->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    std::lock_guard lock(memory_mutex());
    // Nothing is pinned, so unlocking only reports whether the handle is live.
    return find_block(memory) ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    std::lock_guard lock(memory_mutex());
    Block* b = find_block(memory);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    std::lock_guard lock(memory_mutex());
    auto& all = blocks();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (reinterpret_cast<HGLOBAL>(it->get()) == memory) {
            // Erasing destroys the Block, so a pointer obtained from GlobalLock no longer points
            // into it.
            all.erase(it);
            return nullptr;
        }
    return memory; // not ours: Windows hands it back as the failure
}

BOOL OpenClipboard(HWND) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mu);
    // Reopening from the same thread succeeds. Another thread gets ERROR_ACCESS_DENIED until the
    // opener closes.
    if (c.open && c.opener != current_tid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.opener = current_tid();
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = clipboard();
    std::vector<HGLOBAL> handed_out;
    {
        std::lock_guard lock(c.mu);
        if (!c.open || c.opener != current_tid())
            return FALSE;
        c.open = false;
        // The handed-out list is taken under c.mu and freed after the lock is released, so c.mu
        // and memory_mutex are never held together here.
        handed_out.swap(c.handed_out);
    }
    for (HGLOBAL h : handed_out)
        GlobalFree(h);
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!opened_by_this_thread())
        return FALSE;
    const tv::drv::Driver& d = driver();
    // Emptying is done by setting the driver's text to an empty string.
    return d.set_clipboard_text && d.set_clipboard_text(L"");
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
    if (!opened_by_this_thread() || (format != CF_TEXT && format != CF_UNICODETEXT))
        return nullptr;
    const HGLOBAL h = static_cast<HGLOBAL>(memory);
    std::wstring text;
    {
        std::lock_guard lock(memory_mutex());
        Block* b = find_block(h);
        if (!b)
            return nullptr;
        if (format == CF_TEXT) {
            const char* p = reinterpret_cast<const char*>(b->bytes.data());
            // For CF_TEXT, takes the bytes up to the first NUL or the block's end and converts
            // them from UTF-8. For example, a 6-byte block holding "abc" and three NULs gives
            // L"abc".
            text = tv::utf8_to_wide(std::string_view(p, strnlen(p, b->bytes.size())));
        } else {
            const wchar_t* p = reinterpret_cast<const wchar_t*>(b->bytes.data());
            // The byte size is rounded down to whole wchar_t units, so a trailing odd byte is
            // never read.
            text.assign(p, wcsnlen(p, b->bytes.size() / sizeof(wchar_t)));
        }
    }
    const tv::drv::Driver& d = driver();
    // If the driver refuses the text, the block is left with the caller.
    if (!d.set_clipboard_text || !d.set_clipboard_text(text.c_str()))
        return nullptr;
    GlobalFree(h); // the clipboard owns the data now and keeps the text
    return memory;
}

HANDLE GetClipboardData(UINT format) {
    if (!opened_by_this_thread() || (format != CF_TEXT && format != CF_UNICODETEXT))
        return nullptr;
    const tv::drv::Driver& d = driver();
    if (!d.get_clipboard_text)
        return nullptr;
    // A first call with no buffer asks for the length. A negative length means the driver holds no
    // text.
    const int length = d.get_clipboard_text(nullptr, 0);
    if (length < 0)
        return nullptr;
    // The +1 leaves room for a terminator, which resize then drops. For example, a length of 23
    // allocates 24 and ends at 23.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    d.get_clipboard_text(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    HGLOBAL h;
    if (format == CF_TEXT) {
        const std::string narrow = tv::wide_to_utf8(text);
        // The NUL is copied so the block reads back as a C string. The wide branch likewise sizes
        // (size+1)*sizeof(wchar_t).
        h = make_block(narrow.c_str(), narrow.size() + 1);
    } else {
        h = make_block(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mu);
    // Recorded so that CloseClipboard frees it. The caller must not free it.
    c.handed_out.push_back(h);
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT && format != CF_UNICODETEXT)
        return FALSE;
    const tv::drv::Driver& d = driver();
    // Needs no open clipboard. Both formats are reported available whenever the driver gives a
    // non-negative length.
    return d.get_clipboard_text && d.get_clipboard_text(nullptr, 0) >= 0;
}
