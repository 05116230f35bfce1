#include "gfx/font.h"
#include "gfx/gdi.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class TextDc : public testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateCompatibleBitmap(dc, 200, 60);
        old = SelectObject(dc, bmp);
        Clear();
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    void Clear() {
        RECT r{0, 0, 200, 60};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // Bounding box of non-white pixels.
    RECT Ink() {
        RECT box{200, 60, 0, 0};
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if (GetPixel(dc, x, y) != 0xFFFFFF) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

TEST(FontMapping, FaceNamesMapToInstalledFamilies) {
    struct Case {
        const wchar_t* face;
        const char* family;
    } cases[] = {
        {L"微软雅黑", "WenQuanYi Micro Hei"},
        {L"宋体", "WenQuanYi Micro Hei"},
        {L"Tahoma", "DejaVu Sans"},
        {L"ARIAL", "DejaVu Sans"},
        {L"No Such Face", "WenQuanYi Micro Hei"}, // unknown names still cover Chinese
    };
    for (const Case& c : cases)
        EXPECT_EQ(tv::gfx::map_face_name(c.face), c.family);
}

TEST_F(TextDc, MetricsAndExtents) {
    HFONT yahei = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
    ASSERT_NE(yahei, nullptr);
    HGDIOBJ prev = SelectObject(dc, yahei);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 18);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    SIZE s{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"中文", 2, &s));
    EXPECT_EQ(s.cx, 24); // full-width characters at a 12-pixel em
    EXPECT_EQ(s.cy, tm.tmHeight);
    GetTextExtentPoint32W(dc, L"", 0, &s);
    EXPECT_EQ(s.cx, 0);

    // A positive height is the cell height.
    HFONT tahoma = CreateFontW(18, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    SelectObject(dc, tahoma);
    GetTextMetricsW(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 18);
    EXPECT_EQ(tm.tmWeight, 700);
    // The CJK face has no bold: weight 700 is synthesised, wider and darker.
    HFONT bold = CreateFontW(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
    SelectObject(dc, yahei);
    SIZE normal_size{}, bold_size{};
    GetTextExtentPoint32W(dc, L"Store", 5, &normal_size);
    SelectObject(dc, bold);
    GetTextExtentPoint32W(dc, L"Store", 5, &bold_size);
    EXPECT_GT(bold_size.cx, normal_size.cx);
    SelectObject(dc, prev);
    DeleteObject(yahei);
    DeleteObject(tahoma);
    DeleteObject(bold);
}

TEST_F(TextDc, DrawTextPlacementAndFlags) {
    HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
    HGDIOBJ prev = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);

    RECT calc{10, 10, 10, 10};
    int h = DrawTextW(dc, L"中文", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(calc.right, 34);
    EXPECT_EQ(Ink().right, 0); // measuring draws nothing

    // Centred in (0, 0, 200, 60): the ink sits around the centre.
    RECT r{0, 0, 200, 60};
    DrawTextW(dc, L"中文", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT ink = Ink();
    EXPECT_NEAR((ink.left + ink.right) / 2, 100, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 3);

    // Ellipsis keeps the text inside the rectangle.
    Clear();
    RECT narrow{0, 0, 50, 20};
    DrawTextW(dc, L"一个很长很长的应用标题", -1, &narrow, DT_SINGLELINE | DT_WORD_ELLIPSIS);
    EXPECT_LE(Ink().right, 50);
    EXPECT_GT(Ink().right, 30);

    // Word break: two lines for text twice as wide as the rectangle.
    RECT wrap{0, 0, 60, 0};
    int lines_h = DrawTextW(dc, L"中文中文中文中文", -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(lines_h, 2 * tm.tmHeight);
    RECT words{0, 0, 70, 0};
    DrawTextW(dc, L"hello world again", -1, &words, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_LE(words.right, 70);
    EXPECT_GE(words.bottom, 2 * tm.tmHeight);

    // Prefix characters are removed unless DT_NOPREFIX.
    SIZE plain{}, with_amp{};
    GetTextExtentPoint32W(dc, L"A&B", 3, &with_amp);
    GetTextExtentPoint32W(dc, L"AB", 2, &plain);
    RECT p1{0, 0, 0, 0}, p2{0, 0, 0, 0};
    DrawTextW(dc, L"A&B", -1, &p1, DT_SINGLELINE | DT_CALCRECT);
    DrawTextW(dc, L"A&B", -1, &p2, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(p1.right, plain.cx);
    EXPECT_EQ(p2.right, with_amp.cx);

    // The marked character is underlined: only "&AB" puts ink under the A.
    auto underline_ink = [&](const wchar_t* s, UINT flags) {
        Clear();
        RECT r{0, 0, 200, tm.tmHeight + 4};
        DrawTextW(dc, s, -1, &r, DT_SINGLELINE | flags);
        int ink = 0;
        for (int y = tm.tmAscent + 1; y < tm.tmHeight + 4; ++y)
            for (int x = 0; x < plain.cx / 2; ++x)
                ink += GetPixel(dc, x, y) != 0xFFFFFF;
        return ink;
    };
    EXPECT_GT(underline_ink(L"&AB", 0), underline_ink(L"AB", 0));
    EXPECT_EQ(underline_ink(L"&AB", DT_HIDEPREFIX), underline_ink(L"AB", 0));
    // "&&" is a plain ampersand, drawn like the text without prefix processing.
    EXPECT_EQ(underline_ink(L"A&&B", 0), underline_ink(L"A&B", DT_NOPREFIX));
    SelectObject(dc, prev);
    DeleteObject(font);
}

TEST_F(TextDc, ChineseDrawsInLatinFaceThroughFallbackAndColours) {
    HFONT tahoma = CreateFontW(14, 0, 0, 0, 400, 0, 1, 0, 0, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ prev = SelectObject(dc, tahoma);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 5, 5, L"评分", 2);
    RECT ink = Ink();
    EXPECT_GT(ink.right - ink.left, 16); // two real glyphs, not empty boxes of nothing
    // Solid red core pixels exist (anti-aliased edges are lighter).
    bool solid = false;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x)
            solid |= GetPixel(dc, x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(solid);

    // Opaque mode fills the cell with the background colour.
    Clear();
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 255));
    TextOutW(dc, 0, 0, L" ", 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    SelectObject(dc, prev);
    DeleteObject(tahoma);
}

} // namespace

namespace {

// An animation thread draws while the interface thread draws text: the
// handle table and the glyph cache are shared between them.
TEST(TextThreads, TwoThreadsDrawTextAndBlitsTogether) {
    auto work = [](int seed) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 32);
        HGDIOBJ old = SelectObject(dc, bmp);
        HFONT font = CreateFontW(-12 - seed % 3, 0, 0, 0, seed % 2 ? 700 : 400, 0, 0, 0, 0, 0, 0, 0,
                                 0, L"微软雅黑");
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < 200; ++i) {
            wchar_t text[3] = {wchar_t(0x4E00 + (seed * 200 + i) % 2000), L'A', 0};
            RECT r{0, 0, 64, 32};
            DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            BitBlt(dc, 1, 1, 30, 30, dc, 0, 0, SRCCOPY);
        }
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DeleteObject(font);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    };
    std::thread a(work, 1), b(work, 2);
    work(3);
    a.join();
    b.join();
    SUCCEED();
}

} // namespace

namespace {

TEST_F(TextDc, ExtentExAndCallerAdvances) {
    HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
    HGDIOBJ prev = SelectObject(dc, font);
    int fit = -1;
    int dx[3] = {};
    SIZE s{};
    ASSERT_TRUE(GetTextExtentExPointW(dc, L"中文字", 3, 30, &fit, dx, &s));
    EXPECT_EQ(fit, 2); // 12 + 12 fit in 30, the third does not
    EXPECT_EQ(dx[0], 12);
    EXPECT_EQ(dx[2], 36);
    EXPECT_EQ(s.cx, 36);

    // ExtTextOut with its own advances spreads the glyphs out.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0);
    INT wide[2] = {40, 40};
    ExtTextOutW(dc, 0, 0, 0, nullptr, L"中文", 2, wide);
    RECT ink = Ink();
    EXPECT_GT(ink.right, 40); // the second glyph starts at x = 40
    SelectObject(dc, prev);
    DeleteObject(font);
}

} // namespace
