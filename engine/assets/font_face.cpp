/*
 * Checks a TrueType file before stb_truetype parses it, then answers glyph look-ups and estimates
 * the cost of drawing a glyph. fromBytes() reads the table directory, checks the metrics, walks
 * each outline and the composites built from them, and builds the character map; only then does it
 * call stbtt_InitFont(). The helpers throw Malformed on bad data, which fromBytes() turns into a
 * null result and a message. stb keeps pointing into data_, so those bytes must stay unchanged for
 * the life of the face.
 */
#include "engine/assets/font_face.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace engine {
namespace {

// Bigger than any font a game ships; keeps every offset well inside an int,
// which is what stb_truetype keeps them in.
constexpr std::size_t kMaxFontBytes = 32u << 20;
// Composite glyphs nest; stb follows them recursively.
constexpr int kMaxCompositeDepth = 8;
// Outline points of one glyph, composites summed (stb allocates them at once).
constexpr std::uint64_t kMaxGlyphVertices = 1u << 16;

// Stays inside this file: fromBytes() catches it and passes on its text.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A window of the file; every read is checked against it.
struct Span {
    // Points into the font bytes without owning them; valid only while the face's data_ is.
    const std::uint8_t* base = nullptr;
    std::size_t size = 0;

    // Compares n with the room left instead of adding it to offset, so huge values cannot wrap
    // round. With size 100 and offset 98, n = 4 is more than the 2 left and throws.
    void need(std::uint64_t offset, std::uint64_t n, const char* what) const {
        if (offset > size || n > size - offset)
            throw Malformed(std::string(what) + " lies outside its table");
    }
    std::uint32_t u8(std::uint64_t o, const char* what) const {
        need(o, 1, what);
        return base[o];
    }
    // Font files are big-endian: the bytes 1, 2 read as 258.
    std::uint32_t u16(std::uint64_t o, const char* what) const {
        need(o, 2, what);
        return static_cast<std::uint32_t>(base[o] << 8 | base[o + 1]);
    }
    // The cast to 16 bits brings back the sign, so FFFF reads as -1.
    std::int32_t s16(std::uint64_t o, const char* what) const {
        return static_cast<std::int16_t>(u16(o, what));
    }
    std::uint32_t u32(std::uint64_t o, const char* what) const {
        need(o, 4, what);
        return static_cast<std::uint32_t>(base[o]) << 24 |
               static_cast<std::uint32_t>(base[o + 1]) << 16 |
               static_cast<std::uint32_t>(base[o + 2]) << 8 | base[o + 3];
    }
    // The new window counts its offsets from 0 again, so later reads are held to this part alone.
    Span sub(std::uint64_t offset, std::uint64_t n, const char* what) const {
        need(offset, n, what);
        return {base + offset, static_cast<std::size_t>(n)};
    }
};

struct Tables {
    std::map<std::string, Span> byTag;  // the first entry of each tag, as stb takes it
    // A missing optional table comes back as an empty Span, whose size of 0 fails the caller's
    // length test.
    Span get(const char* tag, bool required) const {
        auto it = byTag.find(tag);
        if (it == byTag.end()) {
            if (required)
                throw Malformed(std::string("no \"") + tag + "\" table");
            return {};
        }
        return it->second;
    }
};

Tables readDirectory(const Span& file) {
    if (file.size < 12)
        throw Malformed("too short for a font (" + std::to_string(file.size) + " bytes)");
    const std::uint32_t version = file.u32(0, "header");
    if (version != 0x00010000u && version != 0x74727565u /* 'true' */)
        throw Malformed("not a TrueType font");
    const std::uint32_t count = file.u16(4, "header");
    // The header takes 12 bytes and each table record 16; checked once here, so the raw read of
    // the tag below stays inside the file.
    file.need(12, 16ull * count, "the table directory");
    Tables t;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t rec = 12 + 16ull * i;
        const std::string tag(reinterpret_cast<const char*>(file.base + rec), 4);
        const std::uint32_t offset = file.u32(rec + 8, "the table directory");
        const std::uint32_t length = file.u32(rec + 12, "the table directory");
        // Adds in 64 bits: two 32-bit values could wrap to a small sum and pass.
        if (offset + std::uint64_t{length} > file.size)
            throw Malformed("table \"" + tag + "\" lies outside the file");
        // stb reads an offset of 0 as "no such table".
        if (offset == 0)
            continue;
        // emplace() leaves an existing entry as it is, so a repeated tag keeps its first table.
        t.byTag.emplace(tag, Span{file.base + offset, length});
    }
    return t;
}

// Walks one glyph's outline the way stb's parser will, inside [0, glyph.size).
// Returns how many vertices stb sets aside for it; composite parts are
// listed in `parts`.
std::uint64_t checkGlyph(const Span& glyph, int glyphCount, std::vector<int>& parts) {
    const char* what = "a glyph outline";
    // Positive means a simple outline with that many contours, negative a composite, and 0 draws
    // nothing.
    const std::int32_t contours = glyph.s16(0, what);
    // The contour count and the bounding box, five 16-bit values.
    glyph.need(0, 10, what);
    if (contours > 0) {
        std::uint32_t previous = 0;
        for (std::int32_t c = 0; c < contours; ++c) {
            const std::uint32_t end = glyph.u16(10 + 2ull * c, what);
            // stb steps through contours by their end points; they must rise.
            if (c > 0 && end <= previous)
                throw Malformed("a glyph's contour ends do not increase");
            previous = end;
        }
        // End points are indices, so the last one plus 1 is the number of points.
        const std::uint64_t points = previous + 1ull;
        const std::uint64_t insAt = 10 + 2ull * contours;
        // Skips the hinting instructions, whose length is stored just before them.
        std::uint64_t p = insAt + 2 + glyph.u16(insAt, what);
        std::vector<std::uint8_t> flags(static_cast<std::size_t>(points));
        std::uint32_t repeat = 0, flag = 0;
        for (auto& f : flags) {
            // Bit 8 says that the next byte holds a repeat count. A flag 9 followed by 3 covers
            // four points: itself and three repeats.
            if (repeat == 0) {
                flag = glyph.u8(p++, what);
                if (flag & 8)
                    repeat = glyph.u8(p++, what);
            } else {
                --repeat;
            }
            f = static_cast<std::uint8_t>(flag);
        }
        std::uint64_t coordBytes = 0;
        for (std::uint8_t f : flags) {
            // Bit 2 means one byte for x; without it, bit 16 means no bytes because x is
            // unchanged, and otherwise x takes two. Bits 4 and 32 do the same for y. A flag of 18
            // thus needs 1 + 2 = 3 bytes.
            coordBytes += (f & 2) ? 1 : (f & 16) ? 0 : 2;
            coordBytes += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        }
        glyph.need(p, coordBytes, what);
        // Two extra vertices per contour: 4 points in one contour count as 6.
        return points + 2ull * static_cast<std::uint64_t>(contours);
    }
    if (contours < 0) {
        std::uint64_t p = 10;
        for (bool more = true; more;) {
            const std::uint32_t f = glyph.u16(p, what);
            const std::int32_t part = glyph.s16(p + 2, what);
            p += 4;
            // Parts placed by matching points (no XY offsets) make stb assert.
            if (!(f & 2))
                throw Malformed("a composite glyph places a part by points");
            if (part < 0 || part >= glyphCount)
                throw Malformed("a composite glyph uses a glyph that does not exist");
            parts.push_back(part);
            // The two offsets are 16-bit words if bit 1 is set, else single bytes.
            p += (f & 1) ? 4 : 2;
            // An optional transform follows: one scale, separate x and y scales, or a 2 by 2
            // matrix, at two bytes a value.
            if (f & 8)
                p += 2;
            else if (f & 64)
                p += 4;
            else if (f & 128)
                p += 8;
            // Checked after the whole record has been counted, so a cut-off transform in the last
            // part is caught too. As p grows by at least 6 a round, the loop must end.
            glyph.need(0, p, what);
            more = (f & 32) != 0;
        }
    }
    // A composite has no vertices of its own; fromBytes() adds up those of its parts.
    return 0;
}

// Fills the code point → glyph table from the chosen subtable. Glyph numbers
// outside the font read as 0, the missing-glyph box.
void readCharacterMap(const Span& map, int glyphs, std::vector<std::uint16_t>& bmp,
                      std::vector<FontFace::Range>& groups) {
    const char* what = "the character map";
    const std::uint32_t format = map.u16(0, what);
    auto keep = [&](std::uint32_t g) {
        return static_cast<std::uint16_t>(g < static_cast<std::uint32_t>(glyphs) ? g : 0);
    };
    // One entry for each code point up to FFFF. Formats 0, 4 and 6 fill it; format 12 empties it
    // again and uses groups.
    bmp.assign(0x10000, 0);
    if (format == 0) {
        map.need(6, 256, what);
        for (std::uint32_t c = 0; c < 256; ++c) bmp[c] = keep(map.u8(6 + c, what));
    } else if (format == 6) {
        const std::uint32_t first = map.u16(6, what), count = map.u16(8, what);
        map.need(10, 2ull * count, what);
        // Stops at FFFF even if first + count runs beyond it.
        for (std::uint32_t i = 0; i < count && first + i < 0x10000; ++i)
            bmp[first + i] = keep(map.u16(10 + 2ull * i, what));
    } else if (format == 4) {
        // The file stores twice the number of segments.
        const std::uint32_t segments = map.u16(6, what) / 2;
        if (segments == 0)
            throw Malformed("an empty character map");
        // Four parallel arrays, with two bytes of padding after the first. Two segments put the
        // starts at 20, the deltas at 24 and the ranges at 28, and need 32 bytes in all.
        const std::uint64_t ends = 14, starts = 16 + 2ull * segments,
                            deltas = starts + 2ull * segments, ranges = deltas + 2ull * segments;
        map.need(0, ranges + 2ull * segments, what);
        // Per code point: the first segment ending at or after it (segments
        // are sorted by their end; if not, some code points map to nothing).
        std::uint32_t seg = 0;
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            while (seg < segments && map.u16(ends + 2ull * seg, what) < c) ++seg;
            if (seg == segments)
                break;
            const std::uint32_t start = map.u16(starts + 2ull * seg, what);
            // The code point lies in the gap before this segment and keeps glyph 0.
            if (c < start)
                continue;
            const std::uint32_t delta = map.u16(deltas + 2ull * seg, what);
            const std::uint32_t range = map.u16(ranges + 2ull * seg, what);
            std::uint32_t g = 0;
            if (range == 0) {
                // The sum is taken modulo 65536, so delta can act as a negative number: code 65
                // with delta 65504 gives glyph 33.
                g = (c + delta) & 0xFFFF;
            } else {
                // The stored range is a byte offset counted from its own position in the table,
                // not from the start of the glyph array.
                const std::uint64_t at = ranges + 2ull * seg + range + 2ull * (c - start);
                if (at + 2 > map.size)
                    continue;  // points past the table: no glyph
                g = map.u16(at, what);
                // 0 means no glyph and must not be shifted by delta into a real one.
                if (g != 0)
                    g = (g + delta) & 0xFFFF;
            }
            bmp[c] = keep(g);
        }
    } else if (format == 12) {
        const std::uint32_t count = map.u32(12, what);
        map.need(16, 12ull * count, what);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t at = 16 + 12ull * i;
            const std::uint32_t first = map.u32(at, what), last = map.u32(at + 4, what);
            const std::uint32_t glyph = map.u32(at + 8, what);
            // Drops groups that run backwards or start beyond the last Unicode code point; one
            // that merely ends beyond it is cut short.
            if (first > last || first > 0x10FFFF)
                continue;
            groups.push_back({first, std::min<std::uint32_t>(last, 0x10FFFF), glyph});
        }
        std::sort(
            groups.begin(), groups.end(),
            [](const FontFace::Range& a, const FontFace::Range& b) { return a.first < b.first; });
        // Overlaps: the earlier group wins, so one search finds the answer.
        std::vector<FontFace::Range> disjoint;
        for (FontFace::Range r : groups) {
            if (!disjoint.empty() && r.first <= disjoint.back().last) {
                if (r.last <= disjoint.back().last)
                    continue;
                // Trims the front and moves the glyph along with it. After 10 to 20, a group 15 to
                // 30 at glyph 200 skips 6 and becomes 21 to 30 at glyph 206.
                const std::uint32_t skip = disjoint.back().last + 1 - r.first;
                r.first += skip;
                r.glyph += skip;
            }
            disjoint.push_back(r);
        }
        groups = std::move(disjoint);
        // An empty table tells glyphFor() to search the groups instead.
        bmp.clear();
    } else {
        throw Malformed("character map format " + std::to_string(format) + " is not supported");
    }
}

}  // namespace

// Returns 0, the missing-glyph box, for a negative or unmapped code point.
int FontFace::glyphFor(int codepoint) const {
    if (codepoint < 0)
        return 0;
    const auto c = static_cast<std::uint32_t>(codepoint);
    if (!bmp_.empty())
        return c < bmp_.size() ? bmp_[c] : 0;
    // Finds the first group that starts after c; the one before it is the only one that can hold
    // c, since the groups are sorted and do not overlap.
    auto it = std::upper_bound(groups_.begin(), groups_.end(), c,
                               [](std::uint32_t v, const Range& r) { return v < r.first; });
    if (it == groups_.begin() || c > std::prev(it)->last)
        return 0;
    --it;
    // Added in 64 bits, as the start glyph is taken from the file unchecked and could wrap.
    const std::uint64_t g = std::uint64_t{it->glyph} + (c - it->first);
    return g < static_cast<std::uint64_t>(glyphCount_) ? static_cast<int>(g) : 0;
}

// Estimates from the outline, without drawing it, how much work a glyph costs at this scale.
FontFace::GlyphWork FontFace::glyphWork(int glyph, float scale) const {
    GlyphWork w;
    stbtt_GetGlyphBitmapBox(&info_, glyph, scale, scale, &w.x0, &w.y0, &w.x1, &w.y1);
    stbtt_vertex* v = nullptr;
    const int n = stbtt_GetGlyphShape(&info_, glyph, &v);
    // Each line is one edge; stb halves a curve until its middle lies within
    // 0.35 px of the chord, at most 16 times, and each halving quarters that
    // distance: so a curve's edge count follows from its control points.
    constexpr float kFlatness = 0.35f;
    float px = 0, py = 0;
    for (int i = 0; i < n; ++i) {
        const float x = v[i].x, y = v[i].y;
        if (v[i].type == STBTT_vline) {
            ++w.edges;
        } else if (v[i].type == STBTT_vcurve) {
            // A quadratic curve's middle lies a quarter of (start - 2 * control + end) away from
            // the middle of its chord; scale turns font units into pixels.
            const float dx = (px - 2 * static_cast<float>(v[i].cx) + x) / 4 * scale;
            const float dy = (py - 2 * static_cast<float>(v[i].cy) + y) / 4 * scale;
            float off = std::sqrt(dx * dx + dy * dy);
            std::uint64_t pieces = 1;
            // A curve 3 px off goes to 0.75 and then to 0.1875, so two halvings give 4 pieces.
            for (int depth = 0; off > kFlatness && depth < 16; ++depth) {
                off /= 4;
                pieces *= 2;
            }
            w.edges += pieces;
        } else if (v[i].type == STBTT_vcubic) {
            w.edges += 1u << 16;  // TrueType has none; count the worst
        }
        // Runs for moves as well, so a curve that opens a contour measures from the right start.
        px = x;
        py = y;
    }
    stbtt_FreeShape(&info_, v);
    const auto cols = static_cast<std::uint64_t>(std::max(0, w.x1 - w.x0));
    const auto rows = static_cast<std::uint64_t>(std::max(0, w.y1 - w.y0));
    // Counts each row as passing over all columns and all edges: 12 rows, 10 columns and 20 edges
    // make 360.
    w.steps = rows * (cols + w.edges);
    return w;
}

// Returns null and sets error if the font is refused; on success error is left as it was.
std::shared_ptr<FontFace> FontFace::fromBytes(std::vector<std::uint8_t> bytes, std::string& error) {
    auto face = std::shared_ptr<FontFace>(new FontFace());
    // The bytes move in before any Span is made, so the windows and stb all point at the face's
    // own buffer.
    face->data_ = std::move(bytes);
    const Span file{face->data_.data(), face->data_.size()};
    try {
        if (file.size > kMaxFontBytes)
            throw Malformed("too big for a font");
        const Tables t = readDirectory(file);
        const Span head = t.get("head", true), maxp = t.get("maxp", true);
        const Span hhea = t.get("hhea", true), hmtx = t.get("hmtx", true);
        const Span loca = t.get("loca", true), glyf = t.get("glyf", true);
        const Span cmap = t.get("cmap", true);

        const std::int32_t locaFormat = head.s16(50, "head");
        if (locaFormat != 0 && locaFormat != 1)
            throw Malformed("unknown glyph index format");
        const int glyphs = static_cast<int>(maxp.u16(4, "maxp"));
        if (glyphs < 1)
            throw Malformed("no glyphs");
        // Descent is normally negative, so 1900 and -500 give a height of 2400. A height of 0 or
        // less is refused.
        const std::int32_t ascent = hhea.s16(4, "hhea"), descent = hhea.s16(6, "hhea");
        if (ascent - descent <= 0)
            throw Malformed("no line height");
        const std::uint64_t longMetrics = hhea.u16(34, "hhea");
        if (longMetrics < 1)
            throw Malformed("no horizontal metrics");
        const std::size_t n = static_cast<std::size_t>(glyphs);
        // The first longMetrics glyphs take 4 bytes each and the rest 2. Five glyphs with three
        // long entries need 12 + 4 = 16 bytes.
        hmtx.need(0, n <= longMetrics ? 4 * n : 4 * longMetrics + 2 * (n - longMetrics), "hmtx");

        // The glyph index and every glyph it points at.
        const std::uint64_t entry = locaFormat ? 4 : 2;
        // One entry more than there are glyphs, because each glyph ends where the next one begins.
        loca.need(0, (n + 1) * entry, "loca");
        auto locaAt = [&](std::uint64_t g) -> std::uint64_t {
            // The short form stores half the offset: 50 means byte 100.
            return locaFormat ? loca.u32(g * 4, "loca") : 2ull * loca.u16(g * 2, "loca");
        };
        std::vector<std::vector<int>> parts(n);
        std::vector<std::uint64_t> vertices(n, 0);
        for (std::size_t g = 0; g < n; ++g) {
            const std::uint64_t from = locaAt(g), to = locaAt(g + 1);
            if (from > to || to > glyf.size)
                throw Malformed("a glyph lies outside \"glyf\"");
            if (from == to)
                continue;  // an empty glyph; stb reads nothing for it
            vertices[g] = checkGlyph(glyf.sub(from, to - from, "a glyph"), glyphs, parts[g]);
        }
        // Composites: no cycles, bounded depth, bounded size.
        std::vector<int> state(n, 0);  // 0 new, 1 on the path, 2 done
        std::vector<std::uint64_t> total(n, 0);
        // Adds up a glyph's vertices with those of its parts, depth first. The lambda takes itself
        // as a parameter so that it can recurse.
        auto visit = [&](auto& self, int g, int depth) -> std::uint64_t {
            if (state[g] == 2)
                return total[g];
            // Meeting a glyph that is still on the current path means that it contains itself.
            if (state[g] == 1 || depth > kMaxCompositeDepth)
                throw Malformed("composite glyphs nest too deep or in a cycle");
            state[g] = 1;
            std::uint64_t sum = vertices[g];
            for (int part : parts[g]) {
                sum += self(self, part, depth + 1);
                // Tested after each part, so the sum stops growing as soon as it passes the limit.
                if (sum > kMaxGlyphVertices)
                    throw Malformed("a composite glyph is too big");
            }
            // Keeps the total, so a part shared by many composites is walked once.
            state[g] = 2;
            return total[g] = sum;
        };
        for (int g = 0; g < glyphs; ++g) {
            // Catches simple glyphs too, which have no parts and so skip the test inside visit().
            if (visit(visit, g, 0) > kMaxGlyphVertices)
                throw Malformed("a glyph is too big");
        }

        // The character map, chosen the way stb chooses it.
        const std::uint32_t subtables = cmap.u16(2, "cmap");
        cmap.need(4, 8ull * subtables, "cmap");
        std::uint64_t chosen = 0;
        for (std::uint32_t i = 0; i < subtables; ++i) {
            const std::uint64_t rec = 4 + 8ull * i;
            const std::uint32_t platform = cmap.u16(rec, "cmap"),
                                encoding = cmap.u16(rec + 2, "cmap");
            // There is no break, so the last matching record wins. Platform 3 is Windows, with
            // encoding 1 for 16-bit and 10 for full Unicode; platform 0 is Unicode itself.
            if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
                chosen = cmap.u32(rec + 4, "cmap");
        }
        if (chosen == 0 || chosen >= cmap.size)
            throw Malformed("no Unicode character map");
        // The window runs to the end of "cmap"; the subtable's own length field is not used.
        const Span map = cmap.sub(chosen, cmap.size - chosen, "the character map");
        readCharacterMap(map, glyphs, face->bmp_, face->groups_);

        if (!stbtt_InitFont(&face->info_, face->data_.data(), 0))
            throw Malformed("stb_truetype refuses it");
        face->glyphCount_ = glyphs;
        // Its nested offset tables are not checked above: never let stb in.
        face->info_.gpos = 0;
        // A kern table stb would read past is ignored rather than refused.
        const Span kern = t.get("kern", false);
        // An 18-byte header and 6 bytes per pair: 10 pairs need 78 bytes. The size test comes
        // first so that reading the pair count cannot throw, and it also covers a font without
        // this table.
        if (kern.size < 18 || 18 + 6ull * kern.u16(10, "kern") > kern.size)
            face->info_.kern = 0;
    } catch (const Malformed& e) {
        error = e.what();
        return nullptr;
    }
    return face;
}

}  // namespace engine
