// The 84-colour palette of the skins, indexed 0..83 (row * 12 + column; rows
// run from dark to light, columns through the hue families with grey last).
// Header-only so that every program shares the one table without linking.
#pragma once

#include "base/types.h"

namespace hostkeep {

inline constexpr int palette_size = 84;
// The launcher and a fresh install both start from this entry.
inline constexpr int default_palette_index = 20;

namespace detail {
constexpr COLORREF hex(DWORD rrggbb) {
    return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}
} // namespace detail

inline constexpr COLORREF palette[palette_size] = {
    // clang-format off
    detail::hex(0x7E0000), detail::hex(0x844A00), detail::hex(0x746700), detail::hex(0x486A00),
    detail::hex(0x005C56), detail::hex(0x0B4B6C), detail::hex(0x003158), detail::hex(0x01004C),
    detail::hex(0x2F004A), detail::hex(0x500040), detail::hex(0x700135), detail::hex(0x202020),
    detail::hex(0x960000), detail::hex(0x965400), detail::hex(0x968900), detail::hex(0x4D7600),
    detail::hex(0x006861), detail::hex(0x005582), detail::hex(0x003C74), detail::hex(0x002E74),
    detail::hex(0x440041), detail::hex(0x66013F), detail::hex(0xA4002E), detail::hex(0x353535),
    detail::hex(0xB20000), detail::hex(0xAC6900), detail::hex(0xC2B601), detail::hex(0x6A940F),
    detail::hex(0x00827A), detail::hex(0x0074AA), detail::hex(0x004B86), detail::hex(0x003484),
    detail::hex(0x53007A), detail::hex(0x880056), detail::hex(0xBE0035), detail::hex(0x4F4F4F),
    detail::hex(0xE60005), detail::hex(0xE89107), detail::hex(0xDCCF00), detail::hex(0x7CAD14),
    detail::hex(0x009C8F), detail::hex(0x0086B8), detail::hex(0x3367BE), detail::hex(0x00469E),
    detail::hex(0x5B0086), detail::hex(0xA91E63), detail::hex(0xE60046), detail::hex(0x6E6E6E),
    detail::hex(0xD8442B), detail::hex(0xF49500), detail::hex(0xF0E100), detail::hex(0x8EC21F),
    detail::hex(0x00AC9D), detail::hex(0x019CE4), detail::hex(0x4489C9), detail::hex(0x4A6AC5),
    detail::hex(0x7B31A6), detail::hex(0xD70C70), detail::hex(0xEB6673), detail::hex(0x8F8F8F),
    detail::hex(0xEC6941), detail::hex(0xFFAF31), detail::hex(0xFFF053), detail::hex(0xB3D465),
    detail::hex(0x07C2B7), detail::hex(0x01B8F4), detail::hex(0x6596E8), detail::hex(0x6B80C4),
    detail::hex(0x8957A0), detail::hex(0xE85F96), detail::hex(0xF58088), detail::hex(0xACACAC),
    detail::hex(0xF29B75), detail::hex(0xF9C68A), detail::hex(0xFFF58F), detail::hex(0xCAE198),
    detail::hex(0x85CCC8), detail::hex(0x7DCBF4), detail::hex(0x89ABDA), detail::hex(0x8D97CA),
    detail::hex(0xA989BC), detail::hex(0xF19EBB), detail::hex(0xF19C9C), detail::hex(0xC6C6C6),
    // clang-format on
};

inline constexpr bool is_palette_index(int index) {
    return index >= 0 && index < palette_size;
}

} // namespace hostkeep
