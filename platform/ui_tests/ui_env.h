// Helpers of the dialog and control tests, over the window tests' set-up.
#pragma once

#include "test_env.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/resource.h"

#include <string>
#include <vector>

namespace uitest {

// A child control of the layer at a pixel rectangle.
HWND make_control(const wchar_t* cls, DWORD style, RECT r, HWND parent, int id,
                  const wchar_t* text = L"");
// A key press and release on the top-level window, with modifier keys held
// as keys around it (the way a display reports them).
void press(HWND top, unsigned vk, unsigned mods = 0);
// Where a child's client point lies on its top-level window's surface.
POINT on_top(HWND child, int x, int y);
// Clicks a child window at a client point.
void click_child(HWND child, int x, int y);
// Text of a window.
std::wstring text_of(HWND hwnd);
// Hash of the presented pixels of a rectangle of a top-level window.
std::uint64_t pixels_hash(HWND top, RECT r);
// Writes the presented window to $TV_UI_SHOTS/<name>.png when that is set.
void save_shot(HWND top, const std::string& name);

// WM_COMMAND notifications a parent received: (id, code).
struct Notice {
    int id;
    int code;
    bool operator==(const Notice&) const = default;
};

} // namespace uitest
