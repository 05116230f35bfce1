/*
 * Creates child controls and drives top-level windows for the dialog and control tests through the
 * headless display. Key presses and clicks go to the top-level window, and tvtest::pump then lets
 * the window handle them before the helper returns. Points in a child's client area are mapped
 * onto the top-level window's surface, and presented pixels are read back to hash them or save
 * them as a PNG.
 */
#include "ui_env.h"

#include "gfx/image_loader.h"
#include "gfx/surface.h"

#include <cstdlib>

namespace headless = tv::headless;

namespace uitest {

HWND make_control(const wchar_t* cls, DWORD style, RECT r, HWND parent, int id,
                  const wchar_t* text) {
    tv::win::register_control_classes();
    // The control id travels in the menu argument, which is where child windows take it.
    HWND h = CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // Sibling order is creation order, as radio groups and tab order read it.
    SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return h;
}

void press(HWND top, unsigned vk, unsigned mods) {
    if (mods & tv::drv::kModControl)
        headless::key(top, VK_CONTROL, true);
    if (mods & tv::drv::kModShift)
        headless::key(top, VK_SHIFT, true);
    headless::key(top, vk, true, mods);
    headless::key(top, vk, false, mods);
    if (mods & tv::drv::kModShift)
        headless::key(top, VK_SHIFT, false);
    if (mods & tv::drv::kModControl)
        headless::key(top, VK_CONTROL, false);
    // Pumping here means the window has handled the keys before the test checks anything.
    tvtest::pump();
}

POINT on_top(HWND child, int x, int y) {
    HWND top = GetAncestor(child, GA_ROOT);
    POINT p{x, y};
    ClientToScreen(child, &p);
    RECT wr;
    GetWindowRect(top, &wr);
    // For example, client point (5,5) of a child whose client origin is at screen (215,135), under
    // a top window at (200,100), gives (15,35).
    return POINT{p.x - wr.left, p.y - wr.top};
}

void click_child(HWND child, int x, int y) {
    POINT p = on_top(child, x, y);
    headless::click(GetAncestor(child, GA_ROOT), p.x, p.y);
    tvtest::pump();
}

std::wstring text_of(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring t(std::size_t(n) + 1, L'\0');
    GetWindowTextW(hwnd, t.data(), n + 1);
    // Drops the terminator slot that GetWindowTextW needs; a zero length gives an empty string.
    t.resize(std::size_t(n));
    return t;
}

std::uint64_t pixels_hash(HWND top, RECT r) {
    // Each pixel is folded in by xor then multiply, row by row, so moved pixels change the hash;
    // an empty rectangle returns this start value.
    std::uint64_t h = 1469598103934665603ull;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            h = (h ^ headless::presented_pixel(top, x, y)) * 1099511628211ull;
    return h;
}

void save_shot(HWND top, const std::string& name) {
    const char* dir = std::getenv("TV_UI_SHOTS");
    // Writes nothing when TV_UI_SHOTS is unset.
    if (!dir)
        return;
    RECT wr;
    GetWindowRect(top, &wr);
    tv::gfx::Surface s(wr.right - wr.left, wr.bottom - wr.top);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.row(y)[x] = headless::presented_pixel(top, x, y) | 0xFF000000u;
    tv::gfx::save_png(s, std::string(dir) + "/" + name + ".png", false);
}

} // namespace uitest
