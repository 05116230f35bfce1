// The image helpers of the controls library: how every skin picture is
// loaded and put on a DC. Skin images are blended over the theme colour at
// constant alpha 80; image strips use magenta 0xFF00FF as their transparent
// key.
#pragma once

#include "controls_export.h"
#include "framework/image.h"

// Magenta: the transparent key of every image strip.
constexpr COLORREF kSkinTransparentKey = RGB(255, 0, 255);

// Plain load: 32 bits with the alpha flag when the format has alpha, else 32
// bits without; pixels as in the file (not premultiplied). Returns FALSE and
// leaves the image empty when the file cannot be read.
CONTROLS_API BOOL LoadImagePlain(const wchar_t* path, CImage& image);

// Plain load, then premultiplies colour by alpha in place (c * a / 255,
// truncated), row by row through the pitch. Returns 1, or 0 when the load
// failed.
CONTROLS_API int LoadPngX(const wchar_t* path, CImage& image);

// Alpha-aware draw: per-pixel alpha when the image has it, otherwise a
// (stretched) copy.
CONTROLS_API BOOL DrawImageAlpha(const CImage& image, HDC dc, const RECT& dst, const RECT& src);

// Blend with a constant alpha (per-pixel alpha too when the image has it).
CONTROLS_API BOOL BlendImage(const CImage& image, HDC dc, const RECT& dst, const RECT& src,
                             BYTE alpha);

// Copy leaving the magenta pixels of the source out.
CONTROLS_API BOOL DrawImageKeyed(const CImage& image, HDC dc, const RECT& dst, const RECT& src);

// Stretched copy with HALFTONE averaging, for thumbnails.
CONTROLS_API BOOL DrawThumbnail(const CImage& image, HDC dc, const RECT& dst, const RECT& src);
