// Helpers shared by the controls: the shades every control derives from the
// theme colour, the library's own bitmaps and the common fonts.
#pragma once

#include "framework/gdi_objects.h"
#include "framework/image.h"

namespace tv::controls {

// Channel by channel: c - c/4.
COLORREF DarkShade(COLORREF c);
// Channel by channel: c + 50, capped at 255.
COLORREF LightShade(COLORREF c);

// Loads one of the library's own (embedded) bitmaps (6000 check box, 6001 combo arrows,
// 6003 radio button, 6004 grid highlight) into `image` as a 24-bit picture.
// False, with the image empty, when it is missing.
bool LoadLibraryBitmap(unsigned id, CImage& image);

// "微软雅黑" at height -12 with the given weight; other parameters 0.
void CreateSkinFont(CFont& font, int weight, BYTE underline = 0, BYTE pitchAndFamily = 0);

// A white brush made once per process, for edit controls.
HBRUSH WhiteBrush();

} // namespace tv::controls
