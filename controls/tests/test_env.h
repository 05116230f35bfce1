// Shared set-up of the controls tests: the headless driver, a private runtime
// folder for window handles, a message pump and an off-screen target DC.
#pragma once

#include "drivers/headless/headless.h"
#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/wnd.h"
#include "win/driver_select.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tvtest {

inline void UseHeadless() {
    static const bool ready = [] {
        char tmpl[] = "/tmp/tv-controls-test-XXXXXX";
        ::setenv("XDG_RUNTIME_DIR", ::mkdtemp(tmpl), 1);
        return tv::win::use_driver(tv::headless::driver());
    }();
    ASSERT_TRUE(ready);
}

inline void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

inline std::wstring SourcePath(const char* relative) {
    std::string s = std::string(TV_SOURCE_DIR) + "/" + relative;
    return std::wstring(s.begin(), s.end());
}

// A top-level window to act as the parent of windowless controls.
inline HWND MakeTopLevel(CWnd& wnd, int w, int h) {
    LPCTSTR cls = AfxRegisterWndClass(0, nullptr, nullptr);
    wnd.CreateEx(0, cls, L"host", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr);
    return wnd.m_hWnd;
}

// An off-screen DC over a w x h bitmap.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Canvas() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};

} // namespace tvtest
