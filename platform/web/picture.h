// Pictures the component way: a stream over global memory and a decoded
// picture that renders into a DC. Decoding goes through the image loader
// (PNG, JPEG, GIF's first frame, BMP, ICO); sizes are in HIMETRIC units
// (hundredths of a millimetre) at 96 pixels per inch.
#pragma once

#include "web/com.h"
#include "win/winuser.h"

using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

extern const IID IID_IStream;
extern const IID IID_IPicture;

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

struct IStream : IUnknown {
    STDMETHOD(Read)(void* out, ULONG size, ULONG* read) = 0;
    STDMETHOD(Seek)(LONGLONG move, DWORD origin, ULONGLONG* position) = 0;

protected:
    ~IStream() = default;
};

struct IPicture : IUnknown {
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* width) = 0;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* height) = 0;
    // Draws the source part (HIMETRIC, y upwards: a negative height reads
    // the picture top-down) scaled into (x, y, cx, cy) of `dc`; transparent
    // pixels leave the destination as it is.
    STDMETHOD(Render)(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                      OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc,
                      OLE_YSIZE_HIMETRIC cySrc, LPCRECT bounds) = 0;

protected:
    ~IPicture() = default;
};

// A stream reading the bytes of `memory` (GlobalSize of them); with
// `delete_on_release` the stream frees the memory when it goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream);
// Decodes `size` bytes of the stream into a picture (IID_IPicture).
HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL run_mode, REFIID riid, void** picture);
