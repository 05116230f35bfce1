// CImageShowWnd: geometry and hit tests by width, the add cell's place,
// clicks, scrolling limits and the hover highlight on screen.
#include "Hostkeep.h"
#include "ImageShowWnd.h"
#include "test_env.h"

#include "win/controls.h"

namespace {

class CCountingGrid : public CImageShowWnd {
public:
    using CImageShowWnd::CImageShowWnd;
    std::vector<int> clicked;
    void OnItemClicked(int index) override { clicked.push_back(index); }
};

class ImageShowWnd : public testing::Test {
protected:
    void SetUp() override {
        tvtest::UseHeadless();
        top = tvtest::MakeTopLevel(host, 400, 300);
        ASSERT_TRUE(grid.Create(&host));
    }
    void TearDown() override {
        grid.DestroyWindow();
        host.DestroyWindow();
        tvtest::Pump();
    }
    void Fill(int count) {
        for (int i = 0; i < count; ++i)
            grid.AppendX((L"item" + std::to_wstring(i)).c_str(), L"", nullptr, i);
    }
    int ScrollMax() {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE;
        ::GetScrollInfo(grid.m_hWnd, SB_VERT, &si);
        return si.nMax;
    }
    CWnd host;
    HWND top = nullptr;
    CCountingGrid grid{0};
};

TEST_F(ImageShowWnd, GeometryAndHitTestsByWidth) {
    grid.MoveWindow(0, 0, 220, 300);
    Fill(5);
    EXPECT_EQ(grid.GetItemRect(3), CRect(110, 100, 215, 195)); // second column, second row
    EXPECT_EQ(ScrollMax(), 3 * 95);
    struct Case {
        CPoint p;
        int hit;
    } cases[] = {
        {{20, 20}, 0},    {{120, 20}, 1},  {{20, 110}, 2}, {{12, 12}, 0},
        {{11, 20}, 0},    {{7, 20}, -1},   // inside the grid cell, outside the drawn cell
        {{20, 390}, -1},  {{300, 20}, -1}, // below the last row / right of the grid
        {{120, 210}, -1},                  // cell 5 does not exist
    };
    for (Case& c : cases)
        EXPECT_EQ(grid.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;

    // Narrower than 115: no columns, no rectangles, no hits, the range stays.
    grid.MoveWindow(0, 0, 114, 300);
    Fill(10);
    EXPECT_TRUE(grid.GetItemRect(0).IsRectEmpty());
    CPoint p(20, 20);
    EXPECT_EQ(grid.HitTest(p), -1);
    EXPECT_EQ(ScrollMax(), 3 * 95);
}

TEST_F(ImageShowWnd, AddCellStaysLastAndRemoveAllDropsIt) {
    CImageShowWnd withAdd(1);
    for (const wchar_t* t : {L"1", L"2", L"3"})
        withAdd.AppendX(t, L"", nullptr, 0);
    ASSERT_EQ(withAdd.GetCount(), 4);
    EXPECT_EQ(withAdd.GetItemTitle(0), CString(L"1"));
    EXPECT_EQ(withAdd.GetItemTitle(2), CString(L"3"));
    EXPECT_EQ(withAdd.GetItemTitle(3), CString(L"增加快捷方式"));
    withAdd.RemoveAll();
    EXPECT_EQ(withAdd.GetCount(), 0);
    withAdd.AppendX(L"4", L"", nullptr, 0);
    EXPECT_EQ(withAdd.GetCount(), 1);
    withAdd.AppendAddItem();
    EXPECT_EQ(withAdd.GetItemTitle(1), CString(L"增加快捷方式"));
    // Out-of-range reads give empty values.
    EXPECT_EQ(withAdd.GetItemType(9), 0u);
    EXPECT_TRUE(withAdd.GetFilePath(-1).IsEmpty());
    // A picture that cannot be read adds nothing.
    withAdd.Append(L"/no/such.png", L"x");
    EXPECT_EQ(withAdd.GetCount(), 2);
}

TEST_F(ImageShowWnd, ClickNeedsPressAndReleaseOnTheSameItem) {
    grid.MoveWindow(0, 0, 330, 300);
    Fill(4);
    tvtest::Pump();
    tv::headless::click(top, 20, 20);
    tvtest::Pump();
    EXPECT_EQ(grid.clicked, std::vector<int>{0});
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, true, 20, 20);
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, false, 125, 20);
    tvtest::Pump();
    EXPECT_EQ(grid.clicked, std::vector<int>{0});
    EXPECT_EQ(grid.m_nSelItem, -1);
}

TEST_F(ImageShowWnd, ScrollingStopsAtTheLastRowAndRemoveKeepsTheRange) {
    grid.MoveWindow(0, 0, 220, 200); // page 180, two columns
    Fill(9);                         // five rows: 475 pixels
    for (int i = 0; i < 10; ++i)
        grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    CRect last = grid.GetItemRect(8);
    EXPECT_EQ(last.top, 4 * 95 + 5 - (475 - 180));
    EXPECT_LT(last.top, 200); // the last row is on screen, not past it
    for (int i = 0; i < 10; ++i)
        grid.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(grid.GetItemRect(0).top, 5);
    grid.Remove(8);
    grid.Remove(7);
    EXPECT_EQ(ScrollMax(), 5 * 95);
}

TEST_F(ImageShowWnd, HoverShowsTheHighlight) {
    CHostkeep::Instance()->m_crPanelColor = RGB(220, 230, 240);
    grid.MoveWindow(0, 0, 330, 300);
    Fill(3);
    tvtest::Pump();
    auto px = [&](int x, int y) { return tv::headless::presented_pixel(top, x, y) & 0xFFFFFF; };
    // BGRA word: panel colour 0xDCE6F0 as RGB.
    EXPECT_EQ(px(60, 14), 0xDCE6F0u);
    tv::headless::mouse_move(top, 60, 60);
    tvtest::Pump();
    EXPECT_EQ(grid.GetHoverItem(), 0);
    EXPECT_EQ(px(60, 14), 0xFFFFFFu);  // inside the highlight
    EXPECT_EQ(px(10, 10), 0xDCE6F0u);  // magenta corner left out
    EXPECT_EQ(px(165, 14), 0xDCE6F0u); // the next item is not highlighted
}

} // namespace
