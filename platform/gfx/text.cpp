// Text output and measuring: glyph coverage blended in the text colour.
#include "gfx/font.h"
#include "gfx/gdi.h"
#include "gfx/objects.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <limits>

using namespace tv::gfx;

namespace tv::gfx {
// Draws and measures text on a device context by blending each glyph's coverage bytes into the
// surface in the DC's text colour. face_of picks the DC's font, or the stock font, and resolves
// its face on first use. text_width sums advances, and draw_run rasterizes one run clipped to the
// DC clip and an optional logical rectangle. DrawTextW splits, wraps, shortens and aligns lines
// before drawing each one, while ExtTextOutW and TextOutW draw a single run at a point. The
// measuring and metric calls read the same face, and font creation resolves the face up front so
// that a font with no face never gets a handle.
void fill_logical(DcObject& dc, int l, int t, int r, int b, COLORREF color);
}

namespace {

// The resolved face is cached on the font object, so only the first call per font pays for
// resolve_font; callers treat an empty result as failure.
std::shared_ptr<FontFace> face_of(DcObject& dc) {
    auto font = dc.state.font ? dc.state.font : stock_font();
    if (!font->face)
        font->face = resolve_font(font->logfont);
    return font->face;
}

int text_width(FontFace& face, std::wstring_view text) {
    // The lock is recursive, so a caller that already holds it may still measure.
    std::lock_guard<std::recursive_mutex> guard(glyph_lock());
    int w = 0;
    for (wchar_t c : text)
        w += face.advance(char32_t(c));
    return w;
}

// Draws one run with its cell's top-left at logical (x, y), clipped to the DC
// and, when given, to a logical rectangle.
void draw_run(DcObject& dc, FontFace& face, int x, int y, std::wstring_view text, const RECT* limit,
              const INT* advances = nullptr) {
    // A DC without a surface draws nothing, and this is not treated as an error.
    if (!dc.surface)
        return;
    Region clip = dc.clip();
    // The limit is in logical units, so it is mapped to device space before it is intersected with
    // the device-space clip.
    if (limit)
        clip.intersect(Region(RECT{dc.sx(limit->left), dc.sy(limit->top), dc.sx(limit->right),
                                   dc.sy(limit->bottom)}));
    if (clip.empty())
        return;
    // The bounding box lets rows and pixels be rejected cheaply before any per-pixel region test.
    RECT box = clip.bounds();
    // A rectangular clip is its bounding box: no per-pixel region test.
    bool simple = clip.rects().size() == 1;
    Surface& s = *dc.surface;
    COLORREF c = dc.state.text_color;
    std::uint32_t cr = GetRValue(c), cg = GetGValue(c), cb = GetBValue(c);
    int pen = dc.sx(x);
    // y is the top of the text cell, so the baseline sits one ascent lower; if y maps to 10 and
    // the ascent is 12, the baseline is 22, and a glyph whose top is 9 starts on row 13.
    int baseline = dc.sy(y) + face.ascent();
    std::lock_guard<std::recursive_mutex> guard(glyph_lock());
    for (std::size_t n = 0; n < text.size(); ++n) {
        const Glyph& g = face.glyph(char32_t(text[n]));
        int gx = pen + g.left, gy = baseline - g.top;
        for (int j = 0; j < g.height; ++j) {
            int py = gy + j;
            // Skipping rows outside the box means s.row is only fetched for rows inside the clip
            // bounds.
            if (py < box.top || py >= box.bottom)
                continue;
            std::uint32_t* row = s.row(py);
            // Coverage is stored row-major as width times height bytes, one byte per pixel.
            const std::uint8_t* cov = g.coverage.data() + std::size_t(j) * g.width;
            for (int i = 0; i < g.width; ++i) {
                std::uint32_t a = cov[i];
                int px = gx + i;
                // Zero coverage leaves the pixel untouched, and a clip made of several rectangles
                // is tested point by point.
                if (!a || px < box.left || px >= box.right || (!simple && !clip.contains(px, py)))
                    continue;
                // Source-over blend per channel: text channel scaled by a plus destination channel
                // scaled by 255 minus a, with B in bits 0 to 7, G in 8 to 15 and R in 16 to 23;
                // the destination alpha gains a plus its own share of 255 minus a.
                std::uint32_t d = row[px], ia = 255 - a;
                auto mix = [&](std::uint32_t col, int shift) {
                    return (raster::mul255(col, a) + raster::mul255((d >> shift) & 0xFF, ia))
                           << shift;
                };
                row[px] = mix(cb, 0) | mix(cg, 8) | mix(cr, 16) |
                          ((a + raster::mul255(d >> 24, ia)) << 24);
            }
        }
        // Caller-given advances (ExtTextOut's dx) replace the font's own.
        pen = DcObject::clamp_coord(0LL + pen + (advances ? advances[n] : g.advance));
    }
    // The underline runs from the start of the run to the final pen position, so it covers
    // caller-given advances as well; it uses device coordinates and the same clip as the glyphs.
    if (face.underline()) {
        int uy = baseline + face.underline_offset();
        int w = pen - dc.sx(x);
        Region line(RECT{dc.sx(x), uy, dc.sx(x) + w, uy + face.underline_thickness()});
        line.intersect(clip);
        for (const RECT& r : line.rects())
            raster::fill(s, r, line, opaque_pixel(c));
    }
}

// Removes '&' prefixes ("&&" stays one '&'); `mnemonic` receives the index
// of the last character that a single '&' marked, or npos.
std::wstring strip_prefix(std::wstring_view text, std::size_t& mnemonic) {
    // Example: "&File && Exit" becomes "File & Exit" with mnemonic 0, and a lone trailing '&' is
    // dropped.
    std::wstring out;
    mnemonic = std::wstring::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            if (i + 1 < text.size()) {
                if (text[i + 1] != L'&')
                    mnemonic = out.size();
                out += text[++i];
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Underlines character `index` of a run drawn with its cell at (x, y).
void underline_char(DcObject& dc, FontFace& face, int x, int y, std::wstring_view text,
                    std::size_t index, const RECT* limit) {
    if (index >= text.size())
        return;
    // Both edges come from font advances in logical units: left is the width of everything before
    // the character, right adds that one character's width.
    int left = x + text_width(face, text.substr(0, index));
    int right = left + text_width(face, text.substr(index, 1));
    // Adding the ascent to the cell top gives the baseline, matching the placement draw_run uses
    // for glyphs.
    int uy = y + face.ascent() + face.underline_offset();
    RECT r{left, uy, right, uy + face.underline_thickness()};
    // The bar is cut to the limit rectangle and skipped if nothing is left.
    if (limit)
        r = RECT{std::max(r.left, limit->left), std::max(r.top, limit->top),
                 std::min(r.right, limit->right), std::min(r.bottom, limit->bottom)};
    if (r.left < r.right && r.top < r.bottom)
        fill_logical(dc, r.left, r.top, r.right, r.bottom, dc.state.text_color);
}

// Characters in these ranges can break a line between any two of them in wrap.
bool is_cjk(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Splits a paragraph into lines no wider than `width`: at blanks, between
// Chinese characters, and inside a word only when it alone is too wide.
std::vector<std::wstring> wrap(FontFace& face, const std::wstring& para, int width) {
    std::vector<std::wstring> lines;
    std::wstring line;
    int line_w = 0;
    std::size_t i = 0;
    while (i < para.size()) {
        // Next unit: a run of non-blank non-CJK characters, one CJK character, or one blank.
        std::size_t j = i + 1;
        if (para[i] != L' ' && !is_cjk(para[i]))
            while (j < para.size() && para[j] != L' ' && !is_cjk(para[j]))
                ++j;
        std::wstring unit = para.substr(i, j - i);
        int unit_w = text_width(face, unit);
        // A unit is always taken onto an empty line, so every line holds something and i always
        // advances.
        if (line_w + unit_w <= width || line.empty()) {
            // The first character always lands on an empty line even if it alone is wider than the
            // width.
            if (unit_w > width && line.empty() && unit.size() > 1) {
                // A word wider than the line is cut by characters.
                for (wchar_t c : unit) {
                    int cw = face.advance(char32_t(c));
                    if (line_w + cw > width && !line.empty()) {
                        lines.push_back(line);
                        line.clear();
                        line_w = 0;
                    }
                    line += c;
                    line_w += cw;
                }
            } else {
                line += unit;
                line_w += unit_w;
            }
        } else if (unit == L" ") {
            lines.push_back(line);
            line.clear();
            line_w = 0;
        } else {
            while (!line.empty() && line.back() == L' ')
                line.pop_back();
            lines.push_back(line);
            line = unit;
            line_w = unit_w;
        }
        i = j;
    }
    while (!line.empty() && line.back() == L' ')
        line.pop_back();
    // The last line is always pushed, so an empty paragraph still yields one empty line of height.
    lines.push_back(line);
    return lines;
}

// Example: width 30, "..." 9 wide, six characters 6 wide each: 36 does not fit, so characters are
// dropped until "abc" plus dots (27) fits, giving "abc...". If no character fits, "..." alone is
// returned even when it is too wide.
std::wstring ellipsize(FontFace& face, std::wstring line, int width) {
    if (text_width(face, line) <= width)
        return line;
    const std::wstring dots = L"...";
    int dots_w = text_width(face, dots);
    while (!line.empty() && text_width(face, line) + dots_w > width)
        line.pop_back();
    return line + dots;
}

} // namespace

int DrawTextW(HDC handle, LPCWSTR text, int count, LPRECT caller_rect, UINT format) {
    auto dc = find_dc(handle);
    if (!dc || !text || !caller_rect)
        return 0;
    // Work on a rectangle held within +-2^29 so that widths and centres
    // cannot overflow; DT_CALCRECT writes that rectangle back.
    RECT bounded{DcObject::clamp_coord(caller_rect->left), DcObject::clamp_coord(caller_rect->top),
                 DcObject::clamp_coord(caller_rect->right),
                 DcObject::clamp_coord(caller_rect->bottom)};
    // All work uses the bounded copy; the caller's rectangle is written only under DT_CALCRECT.
    LPRECT rect = &bounded;
    auto face = face_of(*dc);
    if (!face)
        return 0;
    // A negative count means the text is null-terminated.
    std::wstring str = count < 0 ? std::wstring(text) : std::wstring(text, std::size_t(count));
    std::size_t mnemonic = std::wstring::npos;
    if (!(format & DT_NOPREFIX))
        str = strip_prefix(str, mnemonic);
    // The mnemonic is underlined on single lines drawn in full.
    if (!(format & DT_SINGLELINE) || (format & DT_HIDEPREFIX))
        mnemonic = std::wstring::npos;
    // The width can be zero or negative for an inverted rectangle; wrapping then uses at least 1.
    int width = rect->right - rect->left;
    int lh = face->height();

    std::vector<std::wstring> lines;
    // CR and LF are removed outright in single-line mode, not replaced with blanks.
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : str)
            if (c != L'\r' && c != L'\n')
                one += c;
        lines.push_back(one);
    } else {
        std::size_t start = 0;
        while (true) {
            std::size_t nl = str.find(L'\n', start);
            std::wstring para = str.substr(start, nl == std::wstring::npos ? nl : nl - start);
            // CRLF line ends count as one break; text ending in '\n' gives a final empty line.
            if (!para.empty() && para.back() == L'\r')
                para.pop_back();
            if (format & DT_WORDBREAK) {
                for (auto& l : wrap(*face, para, std::max(width, 1)))
                    lines.push_back(l);
            } else {
                lines.push_back(para);
            }
            if (nl == std::wstring::npos)
                break;
            start = nl + 1;
        }
    }
    // Both ellipsis flags cut each line at its end by characters.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (auto& l : lines)
            l = ellipsize(*face, l, width);

    int total = lh * int(lines.size());
    // Measuring only: the rectangle is sized to the widest line and total height, then copied
    // back, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (auto& l : lines)
            widest = std::max(widest, text_width(*face, l));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        *caller_rect = *rect;
        return total;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        // Example: top 0, bottom 30, line height 16 gives y = 7.
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lh) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lh;
    }
    const RECT* limit = (format & DT_NOCLIP) ? nullptr : rect;
    for (auto& l : lines) {
        int w = text_width(*face, l);
        int x = rect->left;
        // Example: width 100 and line width 60 give x = left + 20; a line wider than the rectangle
        // gets a negative offset and is clipped on both sides.
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        // In opaque mode each line's cell is filled with the background colour, cut to the limit,
        // before its glyphs are blended over it.
        if (dc->state.bk_mode == OPAQUE) {
            RECT cell{x, y, x + w, y + lh};
            if (limit)
                cell =
                    RECT{std::max(cell.left, limit->left), std::max(cell.top, limit->top),
                         std::min(cell.right, limit->right), std::min(cell.bottom, limit->bottom)};
            if (cell.left < cell.right && cell.top < cell.bottom)
                fill_logical(*dc, cell.left, cell.top, cell.right, cell.bottom, dc->state.bk_color);
        }
        draw_run(*dc, *face, x, y, l, limit);
        // The mnemonic index refers to the stripped string, so the underline is drawn only when
        // the line has that string's length.
        if (mnemonic != std::wstring::npos && l.size() == str.size())
            underline_char(*dc, *face, x, y, l, mnemonic, limit);
        y += lh;
    }
    // For a single vertically placed line this is the offset plus one line height, for example 7 +
    // 16 = 23; otherwise it is the height of all lines.
    return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? y - rect->top : total;
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
    auto dc = find_dc(handle);
    if (!dc)
        return FALSE;
    // The opaque rectangle is filled before the empty-text check, so it is painted even when no
    // text is given.
    if (rect && (options & ETO_OPAQUE))
        fill_logical(*dc, rect->left, rect->top, rect->right, rect->bottom, dc->state.bk_color);
    if (!text || count == 0)
        return TRUE;
    auto face = face_of(*dc);
    if (!face)
        return FALSE;
    std::wstring_view str(text, count);
    // A background cell is painted only when ETO_OPAQUE has not already filled the rectangle; with
    // dx its width is the sum of the caller's advances.
    if (dc->state.bk_mode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
        long long w = 0;
        if (dx)
            for (UINT i = 0; i < count; ++i)
                w += dx[i];
        else
            w = text_width(*face, str);
        fill_logical(*dc, x, y, DcObject::clamp_coord(x + w), y + face->height(),
                     dc->state.bk_color);
    }
    // The rectangle clips only with ETO_CLIPPED; when dx is given it must have count entries.
    draw_run(*dc, *face, x, y, str, (rect && (options & ETO_CLIPPED)) ? rect : nullptr, dx);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    // A negative count is rejected here rather than read as null-terminated.
    if (!text || count < 0)
        return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
    auto dc = find_dc(handle);
    if (!dc || !size || (count > 0 && !text) || count < 0)
        return FALSE;
    auto face = face_of(*dc);
    if (!face)
        return FALSE;
    // A zero count accepts null text and reports zero width with the full line height.
    size->cx = count ? text_width(*face, std::wstring_view(text, std::size_t(count))) : 0;
    size->cy = face->height();
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC handle, LPCWSTR text, int count, int max_extent, INT* fit, INT* dx,
                           LPSIZE size) {
    auto dc = find_dc(handle);
    if (!dc || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    auto face = face_of(*dc);
    if (!face)
        return FALSE;
    std::lock_guard<std::recursive_mutex> guard(glyph_lock());
    long long total = 0;
    int fitting = 0;
    // Example: advances 5, 6 and 7 with a maximum of 12 give dx 5, 11, 18, fit 2 and cx 18.
    for (int i = 0; i < count; ++i) {
        total += face->advance(char32_t(text[i]));
        if (dx)
            dx[i] = int(std::min<long long>(total, std::numeric_limits<int>::max()));
        if (total <= max_extent)
            fitting = i + 1;
    }
    if (fit)
        *fit = fitting;
    size->cx = LONG(std::min<long long>(total, std::numeric_limits<LONG>::max()));
    size->cy = face->height();
    return TRUE;
}

BOOL GetTextMetricsW(HDC handle, LPTEXTMETRICW tm) {
    auto dc = find_dc(handle);
    if (!dc || !tm)
        return FALSE;
    auto face = face_of(*dc);
    if (!face)
        return FALSE;
    *tm = TEXTMETRICW{};
    tm->tmHeight = face->height();
    tm->tmAscent = face->ascent();
    tm->tmDescent = face->descent();
    // Internal leading is the height above the em size, never negative.
    tm->tmInternalLeading = std::max(0, face->height() - face->em());
    tm->tmAveCharWidth = face->average_width();
    tm->tmMaxCharWidth = face->max_width();
    tm->tmWeight = face->weight();
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFF;
    tm->tmDefaultChar = L'?';
    tm->tmBreakChar = L' ';
    tm->tmUnderlined = face->underline() ? 1 : 0;
    tm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

int GetTextFaceW(HDC handle, int count, LPWSTR out) {
    auto dc = find_dc(handle);
    if (!dc)
        return 0;
    auto font = dc->state.font ? dc->state.font : stock_font();
    std::wstring name(font->logfont.lfFaceName, wcsnlen(font->logfont.lfFaceName, LF_FACESIZE));
    // With no buffer, the return value is the size needed, including the terminator.
    if (!out)
        return int(name.size()) + 1;
    if (count <= 0)
        return 0;
    // At most count - 1 characters are copied and then terminated; a five-character name with
    // count 4 copies three and returns 3.
    std::size_t n = std::min<std::size_t>(name.size(), std::size_t(count - 1));
    std::wmemcpy(out, name.data(), n);
    out[n] = 0;
    return int(n);
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf)
        return nullptr;
    auto font = std::make_shared<FontObject>();
    font->logfont = *lf;
    // Forces termination so that later reads of the face name stop inside the array.
    font->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    // The face is resolved now, so a font that cannot be resolved never gets a handle.
    font->face = resolve_font(font->logfont);
    if (!font->face)
        return nullptr;
    return static_cast<HFONT>(register_object(font));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCWSTR face) {
    // Zero initialisation keeps the face name terminated after at most LF_FACESIZE - 1 characters
    // are copied; the numeric arguments are cut to BYTE.
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strike_out);
    lf.lfCharSet = BYTE(charset);
    lf.lfOutPrecision = BYTE(out_precision);
    lf.lfClipPrecision = BYTE(clip_precision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch_and_family);
    if (face) {
        std::size_t n = std::min<std::size_t>(std::wcslen(face), LF_FACESIZE - 1);
        std::wmemcpy(lf.lfFaceName, face, n);
    }
    return CreateFontIndirectW(&lf);
}
