// CButtonUtility: styles, the press/release/click protocol, timer reset and
// the frames and tint it draws.
#include "ButtonUtility.h"
#include "Hostkeep.h"
#include "test_env.h"

#include "framework/image.h"

namespace {

constexpr COLORREF kFrames[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(90, 90, 90)};

// A strip of four solid 30 x 10 frames.
void MakeStrip(CImage& strip) {
    strip.Create(120, 10, 32);
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 10; ++y)
            strip.SetPixel(x, y, kFrames[x / 30]);
}

// The colour at the middle of the button after drawing it on white.
COLORREF Drawn(CButtonUtility& b) {
    tvtest::Canvas canvas(100, 20);
    b.Draw(&canvas.dc);
    return canvas.At(50, 10);
}

class ButtonUtility : public testing::Test {
protected:
    void SetUp() override {
        MakeStrip(strip);
        button.LoadButtonImage(&strip, 1);
        button.MoveWnd(20, 0, 60, 20);
    }
    CImage strip;
    CButtonUtility button{nullptr, 0};
};

TEST_F(ButtonUtility, FramesFollowStateCheckAndEnable) {
    EXPECT_EQ(button.GetImageWidth(), 30);
    EXPECT_EQ(Drawn(button), kFrames[0]);
    button.OnMouseMove(0, CPoint(30, 5));
    EXPECT_EQ(Drawn(button), kFrames[1]);
    button.OnLButtonDown(MK_LBUTTON, CPoint(30, 5));
    EXPECT_EQ(Drawn(button), kFrames[2]);

    // A toggle: each complete click flips the check; checked shows frame 2.
    button.SetCheckStyle(1);
    button.OnLButtonUp(0, CPoint(30, 5));
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_EQ(Drawn(button), kFrames[2]);
    button.OnLButtonDown(MK_LBUTTON, CPoint(30, 5));
    button.OnLButtonUp(0, CPoint(30, 5));
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(Drawn(button), kFrames[0]);

    // Disabled: frame 3, and the mouse does nothing.
    button.EnableWindow(FALSE);
    EXPECT_EQ(Drawn(button), kFrames[3]);
    button.OnLButtonDown(MK_LBUTTON, CPoint(30, 5));
    EXPECT_EQ(button.GetState(), CButtonUtility::kNormal);
    EXPECT_FALSE(button.HitTest(CPoint(30, 5)));
}

TEST_F(ButtonUtility, DragOutAndBackStillReportsTheClick) {
    button.OnLButtonDown(MK_LBUTTON, CPoint(30, 5));
    button.OnMouseMove(MK_LBUTTON, CPoint(200, 5)); // out, button held
    EXPECT_EQ(button.GetState(), CButtonUtility::kNormal);
    button.OnMouseMove(MK_LBUTTON, CPoint(30, 5)); // back in
    button.OnLButtonUp(0, CPoint(30, 5));
    EXPECT_TRUE(button.IsMouseDown());
    button.OnMouseMove(0, CPoint(30, 5)); // the next plain move clears the mark
    EXPECT_FALSE(button.IsMouseDown());

    CButtonUtility label(nullptr, 0);
    label.SetTextLabelStyle(nullptr);
    label.MoveWnd(0, 0, 50, 20);
    label.OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
    EXPECT_FALSE(label.IsMouseDown()); // labels never react
}

TEST_F(ButtonUtility, TintWithHoverOnlyHidesTheIdleButton) {
    CHostkeep::Instance()->m_crMainColor = RGB(40, 120, 200);
    CButtonUtility tinted(nullptr, 1);
    tinted.LoadButtonImage(&strip, 1);
    tinted.MoveWnd(20, 0, 60, 20);
    tinted.SetChangeColor(0, TRUE);
    EXPECT_EQ(Drawn(tinted), RGB(255, 255, 255)); // nothing drawn
    tinted.OnMouseMove(0, CPoint(30, 5));
    // Frame 1 (green 200) blended at 80/255 over the main colour.
    COLORREF c = Drawn(tinted);
    EXPECT_NEAR(GetRValue(c), 40 * 175 / 255, 2);
    EXPECT_NEAR(GetGValue(c), (120 * 175 + 200 * 80) / 255, 2);
    EXPECT_NEAR(GetBValue(c), 200 * 175 / 255, 2);
}

TEST(ButtonUtilityStyles, DefaultCheckImagesAndOccupiedWidths) {
    tvtest::UseHeadless();
    CWnd host;
    tvtest::MakeTopLevel(host, 200, 100);

    CButtonUtility check(&host, 0);
    check.SetTitle(L"自动更新");
    check.SetCheckButtonStyle(); // loads resource 6000
    check.MoveWnd(0, 0, 100, 13);
    tvtest::Canvas off(100, 13);
    check.Draw(&off.dc);
    EXPECT_EQ(off.At(6, 6), RGB(255, 255, 255)); // the empty box
    check.SetCheck(1);
    tvtest::Canvas on(100, 13);
    check.Draw(&on.dc);
    EXPECT_NE(on.At(6, 6), RGB(255, 255, 255)); // the tick crosses the middle

    CButtonUtility link(&host, 0);
    link.SetTextLinkStyle(nullptr);
    link.SetTitle(L"自动更新");
    EXPECT_GT(link.CalcOccWidth(), 0);
    EXPECT_EQ(check.CalcOccWidth(), link.CalcOccWidth() + 19);

    // A check image of the caller's survives SetCheckButtonStyle.
    CImage own;
    own.Create(26, 13, 32);
    for (int x = 0; x < 26; ++x)
        for (int y = 0; y < 13; ++y)
            own.SetPixel(x, y, RGB(1, 2, 3));
    CButtonUtility mine(&host, 0);
    mine.LoadCheckImage(&own, 1);
    mine.SetCheckButtonStyle();
    mine.MoveWnd(0, 0, 100, 13);
    tvtest::Canvas c(100, 13);
    mine.Draw(&c.dc);
    EXPECT_EQ(c.At(6, 6), RGB(1, 2, 3));

    CButtonUtility radio(&host, 0);
    radio.SetRadioButtonStyle(); // resource 6003: magenta outside the circle
    radio.MoveWnd(0, 0, 20, 13);
    tvtest::Canvas r(20, 13, RGB(10, 20, 30));
    radio.Draw(&r.dc);
    EXPECT_EQ(r.At(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(r.At(6, 2), RGB(255, 255, 255));
    host.DestroyWindow();
}

TEST(ButtonUtilityTimer, CursorLeavingResetsThroughTheTimer) {
    tvtest::UseHeadless();
    CWnd host;
    HWND top = tvtest::MakeTopLevel(host, 200, 100);
    CButtonUtility b(&host, 0);
    b.MoveWnd(10, 10, 50, 20);
    tv::headless::set_cursor_pos(20, 20);
    b.OnLButtonDown(MK_LBUTTON, CPoint(20, 20));
    b.OnTimer(CButtonUtility::kTimerId); // cursor still inside: nothing changes
    EXPECT_EQ(b.GetState(), CButtonUtility::kPressed);
    tv::headless::set_cursor_pos(150, 80);
    b.OnTimer(CButtonUtility::kTimerId + 1); // other ids are ignored
    EXPECT_EQ(b.GetState(), CButtonUtility::kPressed);
    b.OnTimer(CButtonUtility::kTimerId);
    EXPECT_EQ(b.GetState(), CButtonUtility::kNormal);
    EXPECT_FALSE(b.IsMouseDown());
    (void)top;
    host.DestroyWindow();
}

} // namespace
