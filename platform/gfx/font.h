// Internal: fonts resolved to installed faces through fontconfig and drawn
// with FreeType. A FontFace is one LOGFONT's worth of size, weight and
// underline over a chain of faces (the mapped face, then a CJK face, then a
// Latin one) so that every character finds a glyph. Glyphs are rendered once
// and kept.
#pragma once

#include "gfx/gdi_types.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tv::gfx {

struct Glyph {
    int left = 0; // from the pen position to the bitmap's left edge
    int top = 0;  // from the baseline up to the bitmap's top edge
    int width = 0;
    int height = 0;
    int advance = 0;                    // whole pixels
    std::vector<std::uint8_t> coverage; // width * height, 0..255
};

class FontFace {
public:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    ~FontFace();

    int ascent() const;
    int descent() const;
    int height() const { return ascent() + descent(); }
    int em() const;
    int average_width() const;
    int max_width() const;
    int weight() const;
    bool underline() const;
    // The underline's offset below the baseline and its thickness.
    int underline_offset() const;
    int underline_thickness() const;
    std::wstring family() const;

    // Rendered glyph of a code point; the reference stays valid for the
    // face's lifetime. Callers hold glyph_lock() while using glyphs.
    const Glyph& glyph(char32_t ch);
    int advance(char32_t ch) { return glyph(ch).advance; }

private:
    std::unique_ptr<Impl> impl_;
};

// Guards FreeType and the glyph caches: text may be measured on any thread.
std::recursive_mutex& glyph_lock();

std::shared_ptr<FontFace> resolve_font(const LOGFONTW& lf);
// The installed family a face name maps to ("微软雅黑" -> a CJK sans).
std::string map_face_name(const std::wstring& face);

} // namespace tv::gfx
