// Per-window state of the layer's controls, kept beside the window by handle.
// Handlers hold a shared reference while they run, so a control destroyed by
// a notification it sent does not pull its state from under the handler.
#pragma once

#include "base/types.h"
#include "gfx/gdi.h"
#include "gfx/paint.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace tv::win {

template <class State> class ControlStates {
public:
    std::shared_ptr<State> get(HWND hwnd) {
        std::lock_guard lock(mu_);
        auto it = map_.find(hwnd);
        return it == map_.end() ? nullptr : it->second;
    }
    std::shared_ptr<State> get_or_create(HWND hwnd) {
        std::lock_guard lock(mu_);
        auto& s = map_[hwnd];
        if (!s)
            s = std::make_shared<State>();
        return s;
    }
    void erase(HWND hwnd) {
        std::lock_guard lock(mu_);
        map_.erase(hwnd);
    }

private:
    std::mutex mu_;
    std::unordered_map<HWND, std::shared_ptr<State>> map_;
};

// The window procedures of the controls, registered by register_control_classes.
LRESULT static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combo_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combo_list_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT scrollbar_proc(HWND, UINT, WPARAM, LPARAM);

} // namespace tv::win

namespace tv::win {

// BeginPaint/EndPaint as a scope.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// An object selected into a DC for the scope.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~SelectScope() { SelectObject(dc_, old_); }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A solid brush that lives for the scope.
class SolidBrush {
public:
    explicit SolidBrush(COLORREF c) : brush_(CreateSolidBrush(c)) {}
    ~SolidBrush() { DeleteObject(brush_); }
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    operator HBRUSH() const { return brush_; }

private:
    HBRUSH brush_;
};

inline void fill_solid(HDC dc, const RECT& r, COLORREF c) {
    SolidBrush b(c);
    FillRect(dc, &r, b);
}
inline void frame_solid(HDC dc, const RECT& r, COLORREF c) {
    SolidBrush b(c);
    FrameRect(dc, &r, b);
}

// The flat look's colours.
inline constexpr COLORREF kBorder = 0x00ADADAD;      // RGB(173,173,173)
inline constexpr COLORREF kAccent = 0x00D77800;      // RGB(0,120,215)
inline constexpr COLORREF kFace = 0x00E5E5E5;        // RGB(229,229,229)
inline constexpr COLORREF kPressedFace = 0x00F7E4CC; // RGB(204,228,247)
inline constexpr COLORREF kSelection = 0x00D77800;   // RGB(0,120,215)

} // namespace tv::win
