/*
 * Keeps every live GDI object in a mutex-guarded map from its address, which doubles as its
 * handle, to a shared reference, and builds the Win32 creation, query and delete calls on it.
 * Objects are built by helpers, registered, then found by handle through find_object;
 * unregistering drops only the map's reference, so holders of a shared_ptr keep the object alive.
 * Stock brushes, pens, the font and the 1 x 1 bitmap are built lazily on first use and flagged
 * stock, which DeleteObject leaves registered.
 */
#include "gfx/objects.h"
#include "gfx/font.h"
#include "gfx/gdi.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace tv::gfx {
namespace {

// 8192 x 8192: more than any window or image of the system needs.
constexpr long long kMaxPixels = 1LL << 26;

// The map holds the owning reference for each live handle; the mutex guards it against calls from
// several threads.
struct Registry {
    std::mutex lock;
    std::unordered_map<const void*, std::shared_ptr<GdiObject>> live;
};

Registry& registry() {
    static Registry* r = new Registry; // never destroyed: handles outlive static teardown
    return *r;
}

// The stock flag is set before registering, so DeleteObject sees it from the start.
template <class T> std::shared_ptr<T> make_stock(std::shared_ptr<T> object) {
    object->stock = true;
    register_object(object);
    return object;
}

std::shared_ptr<BrushObject> new_brush(COLORREF color, bool hollow) {
    auto b = std::make_shared<BrushObject>();
    b->color = color;
    b->hollow = hollow;
    return b;
}

std::shared_ptr<PenObject> new_pen(int style, COLORREF color) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->color = color;
    return p;
}

} // namespace

// Registering the same object again keeps one entry. Since the handle is the address, a new object
// may reuse the handle of a freed one.
void* register_object(std::shared_ptr<GdiObject> object) {
    void* handle = object.get();
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().live[handle] = std::move(object);
    return handle;
}

// Null is rejected before locking; the returned shared_ptr keeps the object alive even if it is
// unregistered meanwhile.
std::shared_ptr<GdiObject> find_object(const void* handle) {
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> guard(registry().lock);
    auto it = registry().live.find(handle);
    return it == registry().live.end() ? nullptr : it->second;
}

bool unregister_object(const void* handle) {
    std::lock_guard<std::mutex> guard(registry().lock);
    // False for handles that are not registered.
    return registry().live.erase(handle) > 0;
}

std::shared_ptr<BrushObject> stock_brush(int which) {
    // Built once on first call; C++ makes this static initialisation thread-safe. The order
    // follows the stock ids, WHITE_BRUSH to BLACK_BRUSH being 0 to 4 and NULL_BRUSH 5, so which
    // indexes the vector directly.
    static auto brushes = [] {
        std::vector<std::shared_ptr<BrushObject>> v;
        const COLORREF colors[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (COLORREF c : colors)
            v.push_back(make_stock(new_brush(c, false)));
        v.push_back(make_stock(new_brush(0, true)));
        return v;
    }();
    if (which < 0 || which > NULL_BRUSH)
        return nullptr;
    return brushes[which];
}

std::shared_ptr<PenObject> stock_pen(int which) {
    // All three pens are made on the first call, whichever is asked for.
    static auto white = make_stock(new_pen(PS_SOLID, 0xFFFFFF));
    static auto black = make_stock(new_pen(PS_SOLID, 0x000000));
    static auto null = make_stock(new_pen(PS_NULL, 0));
    switch (which) {
    case WHITE_PEN:
        return white;
    case BLACK_PEN:
        return black;
    case NULL_PEN:
        return null;
    default:
        return nullptr;
    }
}

std::shared_ptr<FontObject> stock_font() {
    static auto font = [] {
        auto f = std::make_shared<FontObject>();
        // A negative lfHeight asks for a character height of 12 rather than a cell height.
        f->logfont.lfHeight = -12;
        f->logfont.lfWeight = FW_NORMAL;
        f->logfont.lfCharSet = DEFAULT_CHARSET;
        std::wcscpy(f->logfont.lfFaceName, L"微软雅黑");
        // The face is resolved once; SYSTEM_FONT and DEFAULT_GUI_FONT both get this object.
        f->face = resolve_font(f->logfont);
        return make_stock(f);
    }();
    return font;
}

std::shared_ptr<BitmapObject> stock_bitmap() {
    static auto bitmap = [] {
        auto b = make_bitmap(1, 1);
        return make_stock(b);
    }();
    return bitmap;
}

std::shared_ptr<BitmapObject> make_bitmap(int width, int height) {
    auto b = std::make_shared<BitmapObject>();
    // CreateCompatibleBitmap treats a surface of another size than asked as failed allocation.
    b->surface = std::make_shared<Surface>(width, height);
    return b;
}

HBITMAP register_bitmap(std::shared_ptr<BitmapObject> bitmap) {
    return static_cast<HBITMAP>(register_object(std::move(bitmap)));
}

} // namespace tv::gfx

using namespace tv::gfx;

HGDIOBJ GetStockObject(int which) {
    switch (which) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        return stock_brush(which).get();
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        return stock_pen(which).get();
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return stock_font().get();
    default:
        return nullptr;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) {
    // The top byte is cleared so only the 0x00BBGGRR colour is kept.
    return static_cast<HBRUSH>(register_object(new_brush(color & 0xFFFFFF, false)));
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto pen = new_pen(style, color & 0xFFFFFF);
    // Widths below 1, zero and negatives included, become 1.
    pen->width = width < 1 ? 1 : width;
    return static_cast<HPEN>(register_object(pen));
}

BOOL DeleteObject(HGDIOBJ handle) {
    auto object = find_object(handle);
    if (!object)
        return FALSE;
    // Stock objects report success but stay registered.
    if (object->stock)
        return TRUE;
    // DCs and icons have their own destroy calls and are refused here.
    if (object->kind == Kind::dc || object->kind == Kind::icon)
        return FALSE;
    if (object->kind == Kind::bitmap) {
        auto bitmap = std::static_pointer_cast<BitmapObject>(object);
        // The DC handle is checked for liveness, so a bitmap whose DC is gone can be deleted.
        if (bitmap->selected_in && find_dc(bitmap->selected_in))
            return FALSE; // Windows refuses too: the DC still draws into it
    }
    return unregister_object(handle) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ handle) {
    auto object = find_object(handle);
    if (!object)
        return 0;
    switch (object->kind) {
    case Kind::bitmap:
        return OBJ_BITMAP;
    case Kind::brush:
        return OBJ_BRUSH;
    case Kind::pen:
        return OBJ_PEN;
    case Kind::font:
        return OBJ_FONT;
    case Kind::region:
        return OBJ_REGION;
    case Kind::dc:
        return std::static_pointer_cast<DcObject>(object)->memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::icon:
        return 0;
    }
    return 0;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID out) {
    auto object = find_object(handle);
    if (!object)
        return 0;
    if (object->kind == Kind::font) {
        // A null buffer asks for the size needed; a buffer that is too small gives 0.
        if (!out)
            return sizeof(LOGFONTW);
        if (size < int(sizeof(LOGFONTW)))
            return 0;
        std::memcpy(out, &std::static_pointer_cast<FontObject>(object)->logfont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    if (object->kind != Kind::bitmap)
        return 0;
    auto bitmap = std::static_pointer_cast<BitmapObject>(object);
    const Surface& s = *bitmap->surface;
    BITMAP bm{};
    bm.bmWidth = s.width();
    bm.bmHeight = s.height();
    // Rows are always 4 bytes per pixel.
    bm.bmWidthBytes = s.width() * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = WORD(bitmap->bpp);
    bm.bmBits = bitmap->dib ? bitmap->storage.get() : nullptr;
    // Size query: DIBSECTION for DIB sections, BITMAP otherwise.
    if (!out)
        return bitmap->dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
    // A DIB section with a buffer too small for DIBSECTION still gets the BITMAP part below.
    if (bitmap->dib && size >= int(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = s.width();
        // The sign tells the orientation: negative for top-down rows.
        ds.dsBmih.biHeight = bitmap->bottom_up ? s.height() : -s.height();
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = WORD(bitmap->bpp);
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = DWORD(s.width()) * 4 * DWORD(s.height());
        std::memcpy(out, &ds, sizeof ds);
        return sizeof(DIBSECTION);
    }
    if (size < int(sizeof(BITMAP)))
        return 0;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof(BITMAP);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Only 32-bit layouts: every caller writes or reads BGRA rows directly.
    if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return nullptr;
    // Computed in long long so the product cannot overflow before the kMaxPixels check: 8192 x
    // 8192 passes, 8193 x 8192 is refused. A negative height means top-down rows.
    long long width = h.biWidth, height = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    if (width <= 0 || height <= 0 || width * height > kMaxPixels)
        return nullptr;
    auto bitmap = std::make_shared<BitmapObject>();
    std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    // Zero-filled, non-throwing allocation; failure returns nullptr.
    bitmap->storage.reset(new (std::nothrow) std::uint8_t[bytes]());
    if (!bitmap->storage)
        return nullptr;
    bitmap->dib = true;
    bitmap->bottom_up = h.biHeight > 0;
    int w = int(width), ht = int(height);
    // Bottom-up storage holds the last image row first, so the surface starts at the storage's
    // last row with a negative stride and its row 0 is still the top. For 2 x 3 pixels, row 0
    // begins at byte (3 - 1) * 2 * 4 = 16.
    if (bitmap->bottom_up)
        bitmap->surface = std::make_shared<Surface>(
            w, ht, -w * 4, bitmap->storage.get() + std::size_t(ht - 1) * w * 4, false);
    else
        bitmap->surface = std::make_shared<Surface>(w, ht, w * 4, bitmap->storage.get(), false);
    // The caller gets the storage start, with rows in the header's order.
    if (bits)
        *bits = bitmap->storage.get();
    return register_bitmap(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // Zero sizes are allowed; negative or oversized ones are refused.
    if (width < 0 || height < 0 || (long long)width * height > kMaxPixels)
        return nullptr;
    auto bitmap = make_bitmap(width, height);
    if (bitmap->surface->width() != width || bitmap->surface->height() != height)
        return nullptr; // out of memory
    return register_bitmap(std::move(bitmap));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
    // Only one plane at 32 bits per pixel is supported.
    if (planes != 1 || bpp != 32)
        return nullptr;
    HBITMAP h = CreateCompatibleBitmap(nullptr, width, height);
    if (h && bits) {
        auto b = find_bitmap(h);
        Surface& s = *b->surface;
        // Source rows are read as tightly packed runs of width * 4 bytes.
        for (int y = 0; y < s.height(); ++y)
            std::memcpy(s.row(y),
                        static_cast<const std::uint8_t*>(bits) + std::size_t(y) * width * 4,
                        std::size_t(width) * 4);
    }
    return h;
}
