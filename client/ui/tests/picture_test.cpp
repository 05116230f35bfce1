// The animated picture control on the headless driver, with small GIF and
// PNG files: frames and their waits, offsets and disposal, still pictures,
// damaged files, and stopping.
#include "PictureEx.h"
#include "test_env.h"

#include "base/codepage.h"
#include "gfx/gdi.h"
#include "win/shell_ui.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// Fixture files live under the source tree given by TV_SOURCE_DIR.
std::string fixture(const char* name) {
    return std::string(TV_SOURCE_DIR) + "/client/ui/tests/fixtures/" + name;
}

// Reads the whole file as bytes; a missing file gives an empty string.
std::string read_bytes(const char* name) {
    std::ifstream in(fixture(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A movable block must be locked to get a pointer. It is unlocked before returning, and the caller
// frees it.
HGLOBAL global_copy(const std::string& bytes) {
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(::GlobalLock(h), bytes.data(), bytes.size());
    ::GlobalUnlock(h);
    return h;
}

// Each test places the control at (10, 10) inside a 200 x 100 popup, and shown() relies on that
// offset.
class PictureTest : public WinTest {
protected:
    HWND top = nullptr;
    CPictureEx picture;
    void SetUp() override {
        WinTest::SetUp();
        top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
        ASSERT_TRUE(picture.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 19),
                                   CWnd::FromHandle(top), 1007));
    }
    void TearDown() override {
        picture.DestroyWindow();
        WinTest::TearDown();
    }
    // A pixel of the picture as shown in the window (RGB).
    COLORREF shown(int x, int y) {
        pump();
        // The driver packs a pixel as 0x00RRGGBB, which is unpacked into RGB, so 0x00FF0000 gives
        // RGB(255, 0, 0).
        const std::uint32_t p = headless::presented_pixel(top, 10 + x, 10 + y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pumps messages until done() holds or ms milliseconds pass. done() is tested first on each
    // round, so a result that arrives at the deadline still passes.
    template <class F> bool within(int ms, F done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            pump();
        }
        return true;
    }
    BOOL load(const std::string& bytes) {
        HGLOBAL h = global_copy(bytes);
        // The memory is freed as soon as the load returns.
        const BOOL ok = picture.LoadFromMemory(h, DWORD(bytes.size()));
        ::GlobalFree(h);
        return ok;
    }
};

TEST_F(PictureTest, AnAnimationPlaysItsFramesAtTheirPlacesAndStops) {
    ASSERT_TRUE(picture.LoadFromFile(tv::utf8_to_wide(fixture("anim.gif")).c_str()));
    EXPECT_EQ(picture.GetFrameCount(), 3u);
    EXPECT_EQ(picture.GetSize().cx, 8);
    CRect r;
    picture.GetWindowRect(&r);
    // Create gave a rect 100 pixels wide; loading resizes the control to the picture's 8-pixel
    // width.
    EXPECT_EQ(r.Width(), 8) << "the control takes the picture's size";
    // The wait is in milliseconds: 5 hundredths times 10.
    EXPECT_EQ(picture.GetFrameWait(0), 50) << "a delay of 5 hundredths";
    ASSERT_TRUE(picture.StartAnimation());
    EXPECT_TRUE(within(3000, [&] { return shown(0, 0) == RGB(255, 0, 0); })) << "frame 1: red";
    // Frame 2 (blue, 4 x 3 at 2,1) and 3 (lime, 2 x 2 at 5,3) draw over it.
    EXPECT_TRUE(within(3000, [&] { return shown(3, 2) == RGB(0, 0, 255); }));
    EXPECT_TRUE(within(3000, [&] { return shown(6, 4) == RGB(0, 255, 0); }));
    EXPECT_EQ(shown(0, 0), RGB(255, 0, 0)) << "outside the frames nothing changed";
    EXPECT_TRUE(picture.IsPlaying());
    const auto before = std::chrono::steady_clock::now();
    picture.StopAnimation();
    // Stopping must end playback within a second.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_TRUE(picture.StartAnimation()) << "and it goes on again";
}

TEST_F(PictureTest, StillPicturesSingleFramesAndDamagedFiles) {
    ASSERT_TRUE(picture.LoadFromFile(tv::utf8_to_wide(fixture("single.gif")).c_str()));
    // Because a single-frame GIF reports no frames, StartAnimation succeeds without playing and
    // just draws the picture.
    EXPECT_EQ(picture.GetFrameCount(), 0u) << "one frame is a still picture";
    ASSERT_TRUE(picture.StartAnimation());
    EXPECT_FALSE(picture.IsPlaying()) << "no thread";
    EXPECT_EQ(shown(1, 1), RGB(255, 165, 0));

    ASSERT_TRUE(picture.LoadFromFile(tv::utf8_to_wide(fixture("still.png")).c_str()));
    EXPECT_EQ(picture.GetSize().cx, 10) << "pixels from its HIMETRIC size at 96 per inch";
    EXPECT_EQ(picture.GetSize().cy, 4);
    ASSERT_TRUE(picture.StartAnimation());
    EXPECT_EQ(shown(9, 3), RGB(128, 0, 128));

    // Cut inside the third frame's image data: the complete frames stay.
    const std::string anim = read_bytes("anim.gif");
    // Dropping the last 8 bytes cuts off the third frame.
    ASSERT_TRUE(load(anim.substr(0, anim.size() - 8)));
    EXPECT_EQ(picture.GetFrameCount(), 2u);

    // A frame without its control extension waits 100 ms.
    std::string no_control = anim;
    // The search starts at byte 20, past the file's opening bytes. The 8 bytes erased there are
    // meant to leave frame 1 without its own wait, which then falls back to 100 ms.
    const auto second = no_control.find("\x21\xF9", 20);
    ASSERT_NE(second, std::string::npos);
    no_control.erase(second, 8);
    ASSERT_TRUE(load(no_control));
    EXPECT_EQ(picture.GetFrameWait(1), 100);

    EXPECT_FALSE(load("GIF89a")) << "too short";
    EXPECT_FALSE(load(anim.substr(0, 20))) << "no frame";
    EXPECT_FALSE(load("not a picture at all"));
    // All the last loads failed, and the earlier good picture is gone with them, so there is
    // nothing to start.
    EXPECT_FALSE(picture.StartAnimation()) << "a failed load leaves it empty";
    EXPECT_FALSE(picture.LoadFromFile(L"/nonexistent/loading.gif"));
}

} // namespace
