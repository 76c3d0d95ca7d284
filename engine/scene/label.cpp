/*
 * Turns a string into wrapped lines, then into a bitmap texture, which is drawn as one rectangle.
 * Creating a label or changing its string runs layout(), which breaks and measures the text in
 * node units, sets the content size and marks the bitmap stale. draw() calls rasterize() if that
 * mark is set or the texture cache's content scale has changed, so several text changes between
 * two draws cost one bitmap. rasterize() relies on layout() having run: it reads the lines, their
 * widths and the content size. Both place text through advance(), so measured and drawn lines
 * agree.
 */
#include "engine/scene/label.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/file_utils.h"
#include "engine/assets/font_face.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// A label's bitmap and one glyph's are kept to a sane size whatever the
// font's metrics claim; the popup message is about 650 × 300.
constexpr int kMaxBitmapSide = 4096;

// What one glyph may cost the rasterizer (FontFace::glyphWork): a box four
// lines high and four wide, plus an allowance for its edges. A real glyph
// at any size costs a small part of that; one whose header claims a box
// the size of the coordinate range costs thousands of times more, and a
// label of them would freeze the game for seconds.
std::uint64_t glyphBudget(float pixelHeight) {
    // At 24 px the side is 96, so the budget is 9216 + 65536 = 74752 steps. From 1024 px upwards
    // the side stays at 4096 and the budget stops growing.
    const double side = std::clamp(4.0 * pixelHeight, 1.0, static_cast<double>(kMaxBitmapSide));
    return static_cast<std::uint64_t>(side * side) + (1u << 16);
}

std::shared_ptr<FontFace> loadFont(const std::string& file) {
    // Fonts are few and small; keep each loaded once for the process.
    static std::map<std::string, std::weak_ptr<FontFace>> cache;
    // The asset root is part of the key, so the same name under another root is another font. The
    // cache holds weak references only: labels own the face, and after the last one goes the file
    // is read again.
    const std::string key = FileUtils::getInstance().getAssetRoot().string() + "|" + file;
    if (auto hit = cache[key].lock())
        return hit;
    auto bytes = FileUtils::getInstance().readFile(file);
    // Failures are not stored in the cache, so the next label asking for this file tries to read
    // it again.
    if (!bytes) {
        warnOnce("font:" + file, "font not found: \"" + file + "\"");
        return nullptr;
    }
    std::string error;
    auto face = FontFace::fromBytes(std::move(*bytes), error);
    if (!face) {
        warnOnce("font:" + file, "font \"" + file + "\" cannot be read: " + error);
        return nullptr;
    }
    cache[key] = face;
    return face;
}

// Decodes UTF-8; malformed bytes become U+FFFD rather than stopping.
std::vector<int> codepoints(const std::string& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // These defaults also serve a stray continuation byte and a sequence cut off by the end of
        // the string. Taking one byte at a time keeps the loop moving.
        int cp = 0xFFFD, len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = 233, which is é.
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                 (s[i + 3] & 0x3F);
            len = 4;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// How far the pen moves after code point i (its advance and the kerning
// to the next one).
float advance(const FontFace& f, float scale, const std::vector<int>& cps, std::size_t i) {
    // Metrics come in font units and scale turns them into pixels: an advance of 1000 with kerning
    // of -50 at scale 0.02 moves the pen 19 pixels.
    const int glyph = f.glyphFor(cps[i]);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info(), glyph, &adv, &lsb);
    float x = static_cast<float>(adv) * scale;
    if (i + 1 < cps.size())
        x += static_cast<float>(
                 stbtt_GetGlyphKernAdvance(&f.info(), glyph, f.glyphFor(cps[i + 1]))) *
             scale;
    return x;
}

float textWidth(const FontFace& f, float scale, const std::string& text) {
    // The sum of pen movements, not the extent of the ink; the last code point counts with its
    // full advance and no kerning. Empty text is 0 wide.
    float w = 0;
    const auto cps = codepoints(text);
    for (std::size_t i = 0; i < cps.size(); ++i) w += advance(f, scale, cps, i);
    return w;
}

}  // namespace

Label::Label() {
    anchor_ = {0.5f, 0.5f};
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    l->autorelease();
    l->fontFile_ = fontFile;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->font_ = loadFont(fontFile);
    // Set directly, not through setString(): that returns early when the text equals the current
    // one, so an empty label would never be laid out.
    l->text_ = text;
    l->layout();
    return l;
}

void Label::setString(const std::string& text) {
    // A label given the same text every frame must not be laid out and rasterized every frame.
    if (text == text_)
        return;
    text_ = text;
    layout();
}

void Label::layout() {
    lines_.clear();
    lineWidths_.clear();
    bitmapDirty_ = true;
    // setContentSize() alone would not do: new text in a fixed box leaves the size as it was, and
    // the change would go unreported.
    pictureChanged();
    if (!font_) {
        // The whole text stays one line of width 0, which keeps both vectors the same length.
        lines_.push_back(text_);
        lineWidths_.push_back(0);
        setContentSize(dimensions_);
        return;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font_->info(), fontSize_);
    const float maxWidth = dimensions_.width;
    // Greedy word wrap; a word longer than the box gets a line of its own.
    std::size_t start = 0;
    // The comparison includes the end of the text, so empty text and a trailing newline each yield
    // an empty line. lines_ therefore has at least one entry.
    while (start <= text_.size()) {
        std::size_t nl = text_.find('\n', start);
        const std::string paragraph =
            text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        std::size_t pos = 0;
        while (pos <= paragraph.size()) {
            std::size_t sp = paragraph.find(' ', pos);
            const std::string word =
                paragraph.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
            const std::string candidate = line.empty() ? word : line + " " + word;
            // With a limit of 100, words 40 wide and spaces of 10, "aa bb" measures 90 and stays;
            // adding "cc" makes 140, so "aa bb" is stored and "cc" starts the next line. A limit
            // of 0 turns wrapping off. The check for an empty line keeps an overlong word from
            // leaving a blank line before it.
            if (!line.empty() && maxWidth > 0 && textWidth(*font_, scale, candidate) > maxWidth) {
                lines_.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (sp == std::string::npos)
                break;
            pos = sp + 1;
        }
        lines_.push_back(line);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    float widest = 0;
    for (const auto& l : lines_) {
        lineWidths_.push_back(textWidth(*font_, scale, l));
        widest = std::max(widest, lineWidths_.back());
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font_->info(), &ascent, &descent, &gap);
    // Descent is negative below the baseline, so subtracting it adds height: 800, -200 and a gap
    // of 100 make 1100 font units.
    const float lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    const Size natural{std::ceil(widest),
                       std::ceil(lineHeight * static_cast<float>(lines_.size()))};
    setContentSize(dimensions_.width > 0 && dimensions_.height > 0 ? dimensions_ : natural);
}

void Label::rasterize() {
    bitmapDirty_ = false;
    if (!font_)
        return;
    // Text is drawn at the images' pixel density, so it is as sharp as they are.
    rasterScale_ = Director::getInstance()->getTextureCache()->getContentScale();
    const auto density = static_cast<float>(rasterScale_);
    const auto side = [density](float v) {
        // At density 2 a width of 150.4 becomes 301 pixels. An empty label still gets one pixel,
        // and clamping before the cast keeps huge sizes within int.
        return static_cast<int>(
            std::clamp(std::ceil(v * density), 1.0f, static_cast<float>(kMaxBitmapSide)));
    };
    const int w = side(contentSize_.width), h = side(contentSize_.height);
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Here the density is part of the scale, so the metrics below are bitmap pixels; the widths
    // from layout() are in node units and are multiplied by it instead.
    const float scale = stbtt_ScaleForPixelHeight(&font_->info(), fontSize_ * density);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font_->info(), &ascent, &descent, &gap);
    const float lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    const float textHeight = lineHeight * static_cast<float>(lines_.size());
    const std::uint64_t budget = glyphBudget(fontSize_ * density);
    rasterWork_ = 0;
    refusedGlyphs_ = 0;
    float top = 0;  // from the bitmap's top row
    // Text taller than the box gives a negative top: 140 rows in 100 start at -20, and the
    // clipping below cuts both ends alike.
    if (vAlign_ == TextVAlignment::Center)
        top = (static_cast<float>(h) - textHeight) * 0.5f;
    if (vAlign_ == TextVAlignment::Bottom)
        top = static_cast<float>(h) - textHeight;

    for (std::size_t li = 0; li < lines_.size(); ++li) {
        float x = 0;
        const float lineWidth = lineWidths_[li] * density;
        if (hAlign_ == TextHAlignment::Center)
            x = (static_cast<float>(w) - lineWidth) * 0.5f;
        if (hAlign_ == TextHAlignment::Right)
            x = static_cast<float>(w) - lineWidth;
        // Glyph boxes are relative to the baseline. With a line height of 22 and a scaled ascent
        // of 16, the second line's baseline is at 38 from the top of the text.
        const float baseline =
            top + static_cast<float>(li) * lineHeight + static_cast<float>(ascent) * scale;
        const auto cps = codepoints(lines_[li]);
        for (std::size_t i = 0; i < cps.size(); ++i) {
            const int index = font_->glyphFor(cps[i]);
            const FontFace::GlyphWork work = font_->glyphWork(index, scale);
            // Only the glyph's position is rounded; x itself keeps its fraction, so rounding
            // errors do not add up along the line. The clamp keeps the conversion to int in range.
            const int gx = static_cast<int>(std::lround(std::clamp(x, -1e6f, 1e6f))) + work.x0;
            const int gy =
                static_cast<int>(std::lround(std::clamp(baseline, -1e6f, 1e6f))) + work.y0;
            const int gw = work.x1 - work.x0, gh = work.y1 - work.y0;
            // Decided before the glyph's buffer is allocated, as its size comes from the font's
            // own figures.
            const bool drawable =
                gw <= kMaxBitmapSide && gh <= kMaxBitmapSide && work.steps <= budget;
            if (gw > 0 && gh > 0 && !drawable) {
                ++refusedGlyphs_;
                warnOnce("font-glyph:" + fontFile_,
                         "font \"" + fontFile_ + "\": glyph " + std::to_string(index) +
                             " is too big to draw at " +
                             std::to_string(std::lround(fontSize_ * density)) +
                             " px; it is left out");
            }
            // A space has an empty box: it is neither drawn nor counted as refused.
            if (gw > 0 && gh > 0 && drawable) {
                rasterWork_ += work.steps;
                std::vector<std::uint8_t> glyph(static_cast<std::size_t>(gw) *
                                                static_cast<std::size_t>(gh));
                stbtt_MakeGlyphBitmap(&font_->info(), glyph.data(), gw, gh, gw, scale, scale,
                                      index);
                for (int yy = 0; yy < gh; ++yy) {
                    const int py = gy + yy;
                    // Rows and columns outside the bitmap are dropped one by one. Without the
                    // column check a negative px would write into the row above.
                    if (py < 0 || py >= h)
                        continue;
                    for (int xx = 0; xx < gw; ++xx) {
                        const int px = gx + xx;
                        if (px < 0 || px >= w)
                            continue;
                        auto& dst =
                            alpha[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(px)];
                        // Boxes of neighbouring glyphs may overlap, as with kerned pairs. Taking
                        // the larger value stops a later glyph's blank pixels from erasing ink
                        // already there.
                        dst = std::max(
                            dst, glyph[static_cast<std::size_t>(yy) * static_cast<std::size_t>(gw) +
                                       static_cast<std::size_t>(xx)]);
                    }
                }
            }
            // The pen moves on for blank and refused glyphs too, so the rest of the line stays
            // where layout() measured it.
            x += advance(*font_, scale, cps, i);
        }
    }
    // White text, premultiplied; the node colour tints it when drawn.
    std::vector<std::uint8_t> rgba(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        // Coverage of 128 becomes (128, 128, 128, 128): white already multiplied by its alpha.
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = alpha[i];
    }
    if (texture_) {
        // The texture object is kept when the text changes, so a pointer from getTexture() still
        // refers to this label's picture.
        texture_->replacePixels(w, h, std::move(rgba), density);
    } else {
        texture_ = Texture::createFromPixels(w, h, std::move(rgba), "label:" + text_, density);
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& m, std::uint8_t opacity) {
    // This comes before the opacity check, so a fully transparent label still has its bitmap ready
    // when it fades in.
    if (bitmapDirty_ ||
        rasterScale_ != Director::getInstance()->getTextureCache()->getContentScale()) {
        rasterize();
    }
    if (!texture_ || opacity == 0)
        return;
    // Drawn at the content size in node units, so a denser bitmap makes the text sharper, not
    // larger.
    drawTexturedRect(renderer, *texture_, BlendMode::Premultiplied, m, contentSize_,
                     packPremultiplied(color_, opacity));
}

}  // namespace engine
