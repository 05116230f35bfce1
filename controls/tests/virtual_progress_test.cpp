// CVirtualProgressCtrl: the fill and the label inverted over the filled part.
#include "VirtualProgressCtrl.h"
#include "test_env.h"

namespace {

struct Seen {
    bool progressInverse = false; // a pixel in 0xFFFFFF - progress colour
    bool black = false;           // a pixel in the DC's own text colour
};

Seen Look(tvtest::Canvas& canvas, CRect r) {
    Seen s;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = canvas.At(x, y);
            s.progressInverse |= c == RGB(255, 0, 255);
            s.black |= c == RGB(0, 0, 0);
        }
    return s;
}

TEST(VirtualProgress, LabelIsInvertedOverTheFilledPart) {
    const CRect bar(10, 10, 110, 30);
    struct Case {
        unsigned percent;
        bool inverse, black;
    } cases[] = {{0, false, true}, {100, true, false}, {50, true, true}, {250, true, false}};
    for (const Case& c : cases) {
        CVirtualProgressCtrl p(nullptr);
        p.MoveWindow(bar);
        p.SetProgressColor(RGB(0, 255, 0));
        p.SetVisible(TRUE);
        p.SetPercent(c.percent);
        tvtest::Canvas canvas(120, 40, RGB(0, 0, 255));
        p.Draw(&canvas.dc);
        Seen s = Look(canvas, bar);
        EXPECT_EQ(s.progressInverse, c.inverse) << c.percent;
        EXPECT_EQ(s.black, c.black) << c.percent;
        // The bar's one-pixel background rim, the fill inside, nothing outside.
        EXPECT_EQ(canvas.At(10, 10), RGB(255, 255, 255)) << c.percent;
        EXPECT_EQ(canvas.At(12, 12), c.percent ? RGB(0, 255, 0) : RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(9, 9), RGB(0, 0, 255)) << c.percent;
        EXPECT_EQ(canvas.At(111, 31), RGB(0, 0, 255)) << c.percent;
    }
}

TEST(VirtualProgress, HiddenDrawsNothing) {
    CVirtualProgressCtrl p(nullptr);
    p.MoveWindow(0, 0, 50, 10);
    tvtest::Canvas canvas(60, 20, RGB(1, 2, 3));
    p.Draw(&canvas.dc);
    EXPECT_EQ(canvas.At(5, 5), RGB(1, 2, 3));
    CVirtualProgressCtrl copy = p; // a value type
    copy.SetVisible(TRUE);
    copy.Draw(&canvas.dc);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
}

} // namespace
