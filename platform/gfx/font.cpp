/*
 * Resolves a GDI-style LOGFONTW request to installed font files through fontconfig, loads them
 * with FreeType and renders glyphs as 8-bit coverage masks. resolve_font maps the face name to a
 * family, then looks for an existing FontFace under a key built from family, height, boldness and
 * underline. On a miss it loads a fallback chain of faces (the mapped family, then WenQuanYi Micro
 * Hei, then DejaVu Sans), sizes every face to one em and derives the cell metrics from the first
 * face. FontFace::glyph fills each face's glyph cache lazily, using the first face in the chain
 * that maps the code point. One recursive lock, glyph_lock, covers both caches and all FreeType
 * calls.
 */
#include "gfx/font.h"

#include "base/codepage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>

namespace tv::gfx {

// Allocated once and never freed, so the mutex is still usable from code that runs during static
// destruction. It is recursive so that a caller already holding it, as the header asks while
// glyphs are in use, can call glyph() or resolve_font again.
std::recursive_mutex& glyph_lock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

namespace {

// Created once on first use through a function-local static and never released; every FT_Face in
// the program hangs off this one library.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// An empty path means fontconfig gave no usable match; index selects the face inside a collection
// file.
struct FaceFile {
    std::string path;
    int index = 0;
    bool embolden = false; // fontconfig found no bold face and asks for a synthetic one
};

// One fontconfig match for a family and weight.
FaceFile find_face(const std::string& family, bool bold) {
    // Calls fontconfig's default substitution before FcFontMatch so the pattern is complete, and
    // always asks for an upright (roman) slant. On no match the returned path stays empty.
    FaceFile out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            out.path = reinterpret_cast<const char*>(file);
        // index keeps its default of 0 when the match has no FC_INDEX.
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcBool embolden = FcFalse;
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
            out.embolden = embolden;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

// synth_bold is set only when bold was requested and fontconfig asked for emboldening.
struct LoadedFace {
    FT_Face face = nullptr;
    bool synth_bold = false;
};

} // namespace

struct FontFace::Impl {
    // The metrics are taken from chain.front(); the destructor frees every face in the chain.
    std::vector<LoadedFace> chain; // first is the mapped face
    std::wstring family;
    // Stays 12 when lfHeight is 0.
    int em = 12;
    int ascent = 0, descent = 0;
    int ave_width = 0, max_width = 0;
    int weight = FW_NORMAL;
    bool underline = false;
    int underline_offset = 1, underline_thickness = 1;
    // Node-based map: references to stored glyphs stay valid when the map rehashes, which glyph()
    // relies on when it returns them.
    std::unordered_map<char32_t, Glyph> glyphs;

    ~Impl() {
        for (auto& f : chain)
            FT_Done_Face(f.face);
    }

    Glyph render(char32_t ch) {
        Glyph g;
        // Tab is let through to the fonts; other C0 controls return an empty glyph with zero
        // advance.
        if (ch < 0x20 && ch != '\t')
            return g; // control characters take no room
        // When no face maps ch, index stays 0 and the front face draws its missing-glyph shape.
        LoadedFace* use = &chain.front();
        FT_UInt index = 0;
        for (auto& f : chain) {
            index = FT_Get_Char_Index(f.face, ch);
            if (index) {
                use = &f;
                break;
            }
        }
        FT_Face face = use->face;
        // FT_LOAD_NO_BITMAP skips embedded bitmaps so that outlines can be emboldened. On failure
        // the glyph is empty and has no advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
            return g;
        FT_GlyphSlot slot = face->glyph;
        int extra = 0;
        if (use->synth_bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Values are in 26.6 units: FT_MulFix of units_per_EM by y_scale gives the em in 64ths
            // of a pixel, and a 24th of that is taken with a floor of one pixel. Example: 12 px em
            // gives 768/24 = 32, raised to 64, so extra = 1; 48 px gives 3072/24 = 128, so extra =
            // 2.
            FT_Pos strength = std::max<FT_Pos>(
                64, FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24);
            FT_Outline_Embolden(&slot->outline, strength);
            extra = int((strength + 63) / 64);
        }
        // Rounds the 26.6 advance to the nearest pixel, e.g. 480 (7.5 px) becomes 8. The
        // emboldening width is then added.
        g.advance = int((slot->advance.x + 32) / 64) + extra;
        // If rendering fails, the advance is kept and the bitmap stays empty.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.coverage.resize(std::size_t(g.width) * g.height);
        // Copies row by row because a FreeType row is pitch bytes apart, which can be more than
        // width.
        for (int y = 0; y < g.height; ++y)
            std::copy_n(bm.buffer + std::ptrdiff_t(y) * bm.pitch, g.width,
                        g.coverage.begin() + std::ptrdiff_t(y) * g.width);
        return g;
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;
int FontFace::ascent() const {
    return impl_->ascent;
}
int FontFace::descent() const {
    return impl_->descent;
}
int FontFace::em() const {
    return impl_->em;
}
int FontFace::average_width() const {
    return impl_->ave_width;
}
int FontFace::max_width() const {
    return impl_->max_width;
}
int FontFace::weight() const {
    return impl_->weight;
}
bool FontFace::underline() const {
    return impl_->underline;
}
int FontFace::underline_offset() const {
    return impl_->underline_offset;
}
int FontFace::underline_thickness() const {
    return impl_->underline_thickness;
}
std::wstring FontFace::family() const {
    return impl_->family;
}

// Renders on the first request only; later calls return the cached entry.
const Glyph& FontFace::glyph(char32_t ch) {
    std::lock_guard<std::recursive_mutex> guard(glyph_lock());
    auto it = impl_->glyphs.find(ch);
    if (it != impl_->glyphs.end())
        return it->second;
    return impl_->glyphs.emplace(ch, impl_->render(ch)).first->second;
}

// Lowercases with towlower and matches whole names exactly, so "Arial" and "ARIAL" map alike but
// "Arial Bold" falls to the CJK sans.
std::string map_face_name(const std::wstring& face) {
    std::wstring lower;
    for (wchar_t c : face)
        lower += wchar_t(std::towlower(c));
    static const std::map<std::wstring, std::string> latin = {
        {L"tahoma", "DejaVu Sans"},           {L"arial", "DejaVu Sans"},
        {L"verdana", "DejaVu Sans"},          {L"segoe ui", "DejaVu Sans"},
        {L"ms shell dlg", "DejaVu Sans"},     {L"ms shell dlg 2", "DejaVu Sans"},
        {L"ms sans serif", "DejaVu Sans"},    {L"dejavu sans", "DejaVu Sans"},
        {L"courier new", "DejaVu Sans Mono"}, {L"times new roman", "DejaVu Serif"},
    };
    auto it = latin.find(lower);
    if (it != latin.end())
        return it->second;
    // Chinese face names ("微软雅黑", "宋体", "黑体", ...) and every unknown
    // name go to the CJK sans, which also covers Latin text.
    return "WenQuanYi Micro Hei";
}

std::shared_ptr<FontFace> resolve_font(const LOGFONTW& lf) {
    std::lock_guard<std::recursive_mutex> guard(glyph_lock());
    // Reads at most LF_FACESIZE characters, so a name filling the whole array without a terminator
    // still works.
    std::wstring face_name(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    // 0 becomes 400 and others are clamped to 1..1000. Example: 550 is not bold and keeps 550; 650
    // is bold and is reported as 700.
    int weight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    bool bold = weight >= FW_SEMIBOLD;
    std::string family = map_face_name(face_name);
    // Same request, same face object: the glyph cache is shared.
    std::string key = family + "|" + std::to_string(lf.lfHeight) + "|" + std::to_string(bold) +
                      "|" + std::to_string(lf.lfUnderline != 0);
    // Never freed; cached faces live until the process ends.
    static auto* cache = new std::map<std::string, std::shared_ptr<FontFace>>;
    auto hit = cache->find(key);
    if (hit != cache->end())
        return hit->second;

    FcInit();
    auto impl = std::make_unique<FontFace::Impl>();
    impl->family = tv::utf8_to_wide(family);
    impl->weight = bold ? FW_BOLD : weight;
    impl->underline = lf.lfUnderline != 0;
    // Fallbacks give glyphs to characters the mapped family lacks.
    std::vector<std::string> families = {family, "WenQuanYi Micro Hei", "DejaVu Sans"};
    for (const std::string& f : families) {
        FaceFile file = find_face(f, bold);
        if (file.path.empty())
            continue;
        bool duplicate = false;
        // Only fallback names other than the mapped family are compared with the family names of
        // faces already loaded.
        for (auto& loaded : impl->chain)
            duplicate |= loaded.face->family_name && f != family &&
                         std::string(loaded.face->family_name) == f;
        if (duplicate)
            continue;
        FT_Face ft = nullptr;
        if (FT_New_Face(library(), file.path.c_str(), file.index, &ft) != 0)
            continue;
        impl->chain.push_back(LoadedFace{ft, bold && file.embolden});
    }
    // Returns nullptr when no family yielded a loadable file.
    if (impl->chain.empty())
        return nullptr;

    FT_Face main = impl->chain.front().face;
    // Height of the cell in font units: the OS/2 win ascent plus descent when present, else
    // ascender minus descender.
    double cell_units = double(main->ascender - main->descender);
    if (TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(main, FT_SFNT_OS2)))
        if (os2->usWinAscent + os2->usWinDescent > 0)
            cell_units = os2->usWinAscent + os2->usWinDescent;
    // Negative heights ask for the character (em) height, positive ones for
    // the cell height; 0 takes the default size.
    if (lf.lfHeight < 0)
        impl->em = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        impl->em = std::max(1, int(std::lround(lf.lfHeight * main->units_per_EM / cell_units)));
    // Caps the em at 2000 px.
    impl->em = std::min(impl->em, 2000);
    // Every face in the chain gets the same pixel size, so fallback glyphs match the main face.
    for (auto& f : impl->chain)
        FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(impl->em));

    double scale = double(impl->em) / main->units_per_EM;
    double asc = main->ascender, desc = -main->descender;
    if (TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(main, FT_SFNT_OS2)))
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
    if (lf.lfHeight > 0) {
        // A cell height asked for is the cell height given.
        impl->ascent = int(std::lround(lf.lfHeight * asc / (asc + desc)));
        impl->descent = lf.lfHeight - impl->ascent;
    } else {
        // The 0.01 keeps rounding noise from adding a pixel. Example: 12.004 becomes ceil(11.994)
        // = 12.
        impl->ascent = int(std::ceil(asc * scale - 0.01));
        impl->descent = int(std::ceil(desc * scale - 0.01));
    }
    // FreeType gives the position as negative below the baseline, hence the minus sign. Both
    // values are at least 1 px.
    impl->underline_offset = std::max(1, int(std::lround(-main->underline_position * scale)));
    impl->underline_thickness = std::max(1, int(std::lround(main->underline_thickness * scale)));
    FontFace::Impl& f = *impl;
    // Calls render directly, so these sample glyphs are not put into the cache. The maximum width
    // is taken from four sample characters only.
    f.ave_width = f.render(U'x').advance;
    int widest = 0;
    for (char32_t c : {U'W', U'M', U'中', U'@'})
        widest = std::max(widest, f.render(c).advance);
    f.max_width = widest;
    auto face = std::make_shared<FontFace>(std::move(impl));
    (*cache)[key] = face;
    return face;
}

} // namespace tv::gfx

// fontconfig loses a few bytes while parsing its configuration files, once
// per process; LeakSanitizer is told so that sanitizer runs of every program
// drawing text stay clean. The hook is only read when LeakSanitizer runs.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer suppression syntax: one rule per line, and this one matches leaks whose stack
    // passes through the fontconfig library.
    return "leak:libfontconfig.so\n";
}
