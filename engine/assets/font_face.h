// A TrueType font, checked before stb_truetype may look at it.
//
// stb_truetype trusts its input: every offset it finds in the file is
// followed without a bounds check. So a font is first walked by our own
// bounds-checked reader: the table directory, each table's place inside the
// file, the metric tables, the glyph index (loca) and every glyph's outline
// data in glyf, composite glyphs included (no cycles, bounded size). The
// character map is read here too, into our own table, so stb's lookup code
// never runs; the library is then only asked about glyph numbers we know
// are in range. Kerning comes from the plain "kern" table when it is sound;
// GPOS, whose nested offset tables are not checked, is left unread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/stb.h"

namespace engine {

class FontFace {
  public:
    // The font in `bytes`, or null with the reason in `error`.
    static std::shared_ptr<FontFace> fromBytes(std::vector<std::uint8_t> bytes, std::string& error);

    // Glyph number for a code point; 0 (the missing-glyph box) if none.
    int glyphFor(int codepoint) const;
    const stbtt_fontinfo& info() const { return info_; }
    int glyphCount() const { return glyphCount_; }

    // What stb's rasterizer would spend drawing `glyph` at `scale`: its box
    // in pixels, as the glyph's own header gives it (a damaged font may
    // claim the whole coordinate range there), and the work, in steps: each
    // row of the box walks its columns and every edge the outline flattens
    // into. Found before anything is drawn, so a caller can refuse a glyph
    // that would cost seconds.
    struct GlyphWork {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::uint64_t edges = 0;
        std::uint64_t steps = 0;
    };
    GlyphWork glyphWork(int glyph, float scale) const;

    struct Range {
        std::uint32_t first, last, glyph;  // code points first..last from glyph on
    };

  private:
    std::vector<std::uint8_t> data_;
    stbtt_fontinfo info_{};
    int glyphCount_ = 0;
    std::vector<std::uint16_t> bmp_;  // glyph per code point 0..0xFFFF
    std::vector<Range> groups_;       // a format-12 map, sorted by first
};

}  // namespace engine
