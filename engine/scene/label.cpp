#include "engine/scene/label.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/file_utils.h"
#include "engine/assets/stb.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"

namespace engine {

struct FontFace {
    std::vector<std::uint8_t> data;
    stbtt_fontinfo info{};
};

namespace {

std::shared_ptr<FontFace> loadFont(const std::string& file) {
    // Fonts are few and small; keep each loaded once for the process.
    static std::map<std::string, std::weak_ptr<FontFace>> cache;
    const std::string key = FileUtils::getInstance().getAssetRoot().string() + "|" + file;
    if (auto hit = cache[key].lock())
        return hit;
    auto bytes = FileUtils::getInstance().readFile(file);
    if (!bytes) {
        warnOnce("font:" + file, "font not found: \"" + file + "\"");
        return nullptr;
    }
    auto face = std::make_shared<FontFace>();
    face->data = std::move(*bytes);
    const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
        warnOnce("font:" + file, "font \"" + file + "\" cannot be read");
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
        int cp = 0xFFFD, len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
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

float textWidth(const FontFace& f, float scale, const std::string& text) {
    float w = 0;
    const auto cps = codepoints(text);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&f.info, cps[i], &advance, &lsb);
        w += static_cast<float>(advance) * scale;
        if (i + 1 < cps.size())
            w += static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, cps[i], cps[i + 1])) *
                 scale;
    }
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
    l->text_ = text;
    l->layout();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    layout();
}

void Label::layout() {
    lines_.clear();
    lineWidths_.clear();
    bitmapDirty_ = true;
    if (!font_) {
        lines_.push_back(text_);
        lineWidths_.push_back(0);
        setContentSize(dimensions_);
        return;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font_->info, fontSize_);
    const float maxWidth = dimensions_.width;
    // Greedy word wrap; a word longer than the box gets a line of its own.
    std::size_t start = 0;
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
    stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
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
    const int w = std::max(1, static_cast<int>(std::ceil(contentSize_.width * density)));
    const int h = std::max(1, static_cast<int>(std::ceil(contentSize_.height * density)));
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const float scale = stbtt_ScaleForPixelHeight(&font_->info, fontSize_ * density);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
    const float lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    const float textHeight = lineHeight * static_cast<float>(lines_.size());
    float top = 0;  // from the bitmap's top row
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
        const float baseline =
            top + static_cast<float>(li) * lineHeight + static_cast<float>(ascent) * scale;
        const auto cps = codepoints(lines_[li]);
        for (std::size_t i = 0; i < cps.size(); ++i) {
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBox(&font_->info, cps[i], scale, scale, &x0, &y0, &x1, &y1);
            const int gx = static_cast<int>(std::lround(x)) + x0;
            const int gy = static_cast<int>(std::lround(baseline)) + y0;
            const int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0) {
                std::vector<std::uint8_t> glyph(static_cast<std::size_t>(gw * gh));
                stbtt_MakeCodepointBitmap(&font_->info, glyph.data(), gw, gh, gw, scale, scale,
                                          cps[i]);
                for (int yy = 0; yy < gh; ++yy) {
                    const int py = gy + yy;
                    if (py < 0 || py >= h)
                        continue;
                    for (int xx = 0; xx < gw; ++xx) {
                        const int px = gx + xx;
                        if (px < 0 || px >= w)
                            continue;
                        auto& dst =
                            alpha[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(px)];
                        dst = std::max(
                            dst, glyph[static_cast<std::size_t>(yy) * static_cast<std::size_t>(gw) +
                                       static_cast<std::size_t>(xx)]);
                    }
                }
            }
            int advance = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&font_->info, cps[i], &advance, &lsb);
            x += static_cast<float>(advance) * scale;
            if (i + 1 < cps.size())
                x += static_cast<float>(
                         stbtt_GetCodepointKernAdvance(&font_->info, cps[i], cps[i + 1])) *
                     scale;
        }
    }
    // White text, premultiplied; the node colour tints it when drawn.
    std::vector<std::uint8_t> rgba(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = alpha[i];
    }
    if (texture_) {
        texture_->replacePixels(w, h, std::move(rgba), density);
    } else {
        texture_ = Texture::createFromPixels(w, h, std::move(rgba), "label:" + text_, density);
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& m, std::uint8_t opacity) {
    if (bitmapDirty_ ||
        rasterScale_ != Director::getInstance()->getTextureCache()->getContentScale()) {
        rasterize();
    }
    if (!texture_ || opacity == 0)
        return;
    drawTexturedRect(renderer, *texture_, BlendMode::Premultiplied, m, contentSize_,
                     packPremultiplied(color_, opacity));
}

}  // namespace engine
