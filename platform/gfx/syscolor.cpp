#include "gfx/gdi.h"
#include "gfx/objects.h"

#include <array>

namespace {
// The classic desktop colours; the system's own controls are drawn in these.
constexpr std::array<COLORREF, 31> kColors = {
    0xC8D0D4, // scroll bar
    0xA56E3A, // desktop
    0x6A240A, // active caption
    0x808080, // inactive caption
    0xC8D0D4, // menu
    0xFFFFFF, // window
    0x000000, // window frame
    0x000000, // menu text
    0x000000, // window text
    0xFFFFFF, // caption text
    0xC8D0D4, // active border
    0xC8D0D4, // inactive border
    0x808080, // app workspace
    0x6A240A, // highlight
    0xFFFFFF, // highlight text
    0xC8D0D4, // button face
    0x808080, // button shadow
    0x808080, // grey text
    0x000000, // button text
    0xC8D0D4, // inactive caption text
    0xFFFFFF, // button highlight
    0x404040, // 3D dark shadow
    0xC8D0D4, // 3D light
    0x000000, // info text
    0xE1FFFF, // info background
    0xB5B5B5, // (unused slot)
    0x800000, // hot light
    0xF0CAA6, // gradient active caption
    0xC0C0C0, // gradient inactive caption
    0x6A240A, // menu highlight
    0xC8D0D4, // menu bar
};
} // namespace

DWORD GetSysColor(int index) {
    if (index < 0 || index >= int(kColors.size()))
        return 0;
    return kColors[index];
}

HBRUSH GetSysColorBrush(int index) {
    static std::array<HBRUSH, 31> brushes = [] {
        std::array<HBRUSH, 31> b{};
        for (int i = 0; i < 31; ++i) {
            auto brush = std::make_shared<tv::gfx::BrushObject>();
            brush->color = kColors[i];
            brush->stock = true;
            b[i] = static_cast<HBRUSH>(tv::gfx::register_object(brush));
        }
        return b;
    }();
    if (index < 0 || index >= 31)
        return nullptr;
    return brushes[index];
}
