#include "skin_common.h"

#include "image_draw.h"

#include "win/resource.h"

namespace tv::controls {

namespace {
int dark(int c) {
    return c - c / 4;
}
int light(int c) {
    return c + 50 > 255 ? 255 : c + 50;
}

} // namespace

COLORREF DarkShade(COLORREF c) {
    return RGB(dark(GetRValue(c)), dark(GetGValue(c)), dark(GetBValue(c)));
}

COLORREF LightShade(COLORREF c) {
    return RGB(light(GetRValue(c)), light(GetGValue(c)), light(GetBValue(c)));
}

bool LoadLibraryBitmap(unsigned id, CImage& image) {
    image.Destroy();
    // The library's own module, not the program's: the bitmaps are embedded here.
    HINSTANCE module = tv::win::module_of(reinterpret_cast<const void*>(&LoadLibraryBitmap));
    HBITMAP bitmap = ::LoadBitmapW(module, MAKEINTRESOURCEW(id));
    if (!bitmap)
        return false;
    image.Attach(bitmap);
    // Opaque strips keyed by magenta: no alpha channel, no transparent index.
    image.SetHasAlphaChannel(false);
    return true;
}

void CreateSkinFont(CFont& font, int weight, BYTE underline, BYTE pitchAndFamily) {
    font.DeleteObject();
    font.CreateFont(-12, 0, 0, 0, weight, 0, underline, 0, 0, 0, 0, 0, pitchAndFamily, L"微软雅黑");
}

HBRUSH WhiteBrush() {
    static const HBRUSH brush = ::CreateSolidBrush(RGB(255, 255, 255));
    return brush;
}

} // namespace tv::controls
