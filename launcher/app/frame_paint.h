// The launcher's frame, drawn the same way by its app window and its rating
// window: the title band with its gloss strip, the bottom band and the edges,
// all in the theme colour; and the title-bar buttons.
#pragma once

#include "framework/dc.h"
#include "framework/gdi_objects.h"

// The frame bitmaps blended over the theme colour.
struct FrameBitmaps {
    CBitmap* title;  // three slices of 23 columns
    CBitmap* left;   // stretched down the left edge
    CBitmap* right;  // and the right one
    CBitmap* bottom; // three slices of 17 columns
};

// W x H: the client size; T: the title height.
void PaintLauncherFrame(CDC* dc, int W, int H, int T, COLORREF theme, const FrameBitmaps& b);

// A button bitmap at `at`, magenta (0xFF00FF) transparent.
void DrawButtonBitmap(CDC* dc, CBitmap& bitmap, const CRect& at);

// Height of a bitmap in pixels (0 when it has none).
int BitmapHeight(CBitmap& bitmap);
