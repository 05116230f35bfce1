// Native views follow the window they are attached to: position in the
// top-level window, visibility of the whole ancestry, and destruction.
#include "test_env.h"
#include "win/native_view.h"

#include <array>
#include <functional>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

class NativeViewTest : public WinTest {};

// Expected rects are in the top-level window's client coordinates. The control at (5, 5) inside
// the page at (10, 20) gives (15, 25)–(215, 125). After the control moves to (0, 0) at 300×200, it
// gives (10, 20)–(310, 220). The view is visible only when every ancestor is visible, and the page
// starts without WS_VISIBLE.
TEST_F(NativeViewTest, AViewFollowsItsWindowAndItsAncestors) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
    HWND page = make_window(L"TestWnd", WS_CHILD, {10, 20, 310, 220}, top);
    HWND control = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {5, 5, 205, 105}, page, 1000);
    const std::uintptr_t view = tv::win::attach_native_view(control, "browser");
    ASSERT_NE(view, 0u);
    EXPECT_EQ(tv::win::native_view_of(control), view);
    // Only one view may be attached to a window; a second attach returns 0.
    EXPECT_EQ(tv::win::attach_native_view(control, "browser"), 0u) << "one view a window";

    struct Step {
        const char* what;
        std::function<void()> act;
        tv::drv::Rect rect;
        bool visible;
    };
    const Step steps[] = {
        {"placed, its page hidden", [] {}, {15, 25, 215, 125}, false},
        {"the page shows", [&] { ShowWindow(page, SW_SHOW); }, {15, 25, 215, 125}, true},
        {"the control moves and grows",
         [&] { MoveWindow(control, 0, 0, 300, 200, TRUE); },
         {10, 20, 310, 220},
         true},
        {"the page moves",
         [&] { MoveWindow(page, 30, 40, 300, 200, TRUE); },
         {30, 40, 330, 240},
         true},
        {"the top-level window moves: the view stays in its coordinates",
         [&] { MoveWindow(top, 0, 0, 400, 300, TRUE); },
         {30, 40, 330, 240},
         true},
        {"the top-level window hides",
         [&] { ShowWindow(top, SW_HIDE); },
         {30, 40, 330, 240},
         false},
        {"and shows", [&] { ShowWindow(top, SW_SHOW); }, {30, 40, 330, 240}, true},
        {"the control hides", [&] { ShowWindow(control, SW_HIDE); }, {30, 40, 330, 240}, false},
    };
    for (const Step& s : steps) {
        s.act();
        const headless::ViewState v = headless::view_state(view);
        EXPECT_EQ((std::array{v.rect.left, v.rect.top, v.rect.right, v.rect.bottom}),
                  (std::array{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom}))
            << s.what;
        EXPECT_EQ(v.visible, s.visible) << s.what;
        EXPECT_EQ(v.kind, "browser");
    }

    // Destroying the page destroys the control too, and its view with it.
    DestroyWindow(page);
    EXPECT_FALSE(headless::view_state(view).exists) << "it goes with its window";
    EXPECT_TRUE(headless::views_of(top).empty());
}

// No view is made for a null window, a null kind or a destroyed handle; each returns 0.
TEST_F(NativeViewTest, WindowsWithoutADisplayWindowGetNoView) {
    EXPECT_EQ(tv::win::attach_native_view(nullptr, "browser"), 0u);
    HWND top = make_window(L"TestWnd", WS_POPUP, {0, 0, 100, 100});
    EXPECT_EQ(tv::win::attach_native_view(top, nullptr), 0u);
    DestroyWindow(top);
    EXPECT_EQ(tv::win::attach_native_view(top, "browser"), 0u) << "a stale handle";
}

} // namespace
