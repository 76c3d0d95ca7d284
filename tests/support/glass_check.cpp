/*
 * Turns sprites into boxes in world coordinates and measures them against a glass rectangle of 768
 * x 1024. Hit boxes go through the parent's transform and drawn boxes through the sprite's own, so
 * both come out in the same units and one comparison serves for both. GlassWatch takes the sprites
 * in play from a screen, gets one of the two boxes for each, and note keeps the largest overhang
 * per name until report prints them. Overhangs up to half a unit are ignored. The drawn bounds of
 * an image are worked out once per process and kept.
 */
#include "tests/support/glass_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "asset_checks.hpp"

#include "toolkit/drag_tool.h"

using engine::Rect;
using engine::Vec2;

namespace testing_support {

namespace {
constexpr Rect kGlass{0, 0, 768, 1024};

// Converts two opposite corners and rebuilds the rectangle from them; min and abs keep the size
// positive if the parent mirrors. This holds for parents that move, scale or mirror, not for
// rotated ones. With a squash to 0.8 about y = 512, a box from y 100 to 170 becomes 182.4 to
// 238.4, so 56 tall.
Rect worldRect(const engine::Node* parent, const Rect& r) {
    if (!parent)
        return r;
    const Vec2 a = parent->convertToWorldSpace({r.getMinX(), r.getMinY()});
    const Vec2 b = parent->convertToWorldSpace({r.getMaxX(), r.getMaxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::string nameOf(const engine::Node* node) {
    if (const auto* s = dynamic_cast<const engine::Sprite*>(node))
        return s->getFileName();
    return node->typeName();
}
}  // namespace

Rect glassBox(const engine::Node* node) {
    return worldRect(node->getParent(), node->getBoundingBox());
}

float glassMargin(const engine::Node* node, Vec2 p) {
    return glassMargin(node->getParent(), node->getBoundingBox(), p);
}

// Box and point both go through the layer before the distances are taken, so a squash counts: 20
// layer units under the top edge are 16 on the glass at 0.8. With a null layer both are taken as
// glass coordinates already.
float glassMargin(const engine::Node* layer, const Rect& r, Vec2 p) {
    const Rect box = worldRect(layer, r);
    const Vec2 at = layer ? layer->convertToWorldSpace(p) : p;
    return std::min(
        {at.x - box.getMinX(), box.getMaxX() - at.x, at.y - box.getMinY(), box.getMaxY() - at.y});
}

float glassShortSide(const engine::Node* node) {
    const Rect box = glassBox(node);
    return std::min(box.size.width, box.size.height);
}

// Subtracting the converted origin cancels the layer's position and leaves only its scale. In a
// layer squashed to 0.8, a glass offset of (0, -12) becomes (0, -15).
Vec2 layerOffset(const engine::Node* layer, Vec2 glassOffset) {
    const Vec2 origin = layer->convertToNodeSpace({384, 512});
    return layer->convertToNodeSpace(Vec2{384, 512} + glassOffset) - origin;
}

// The pointers are borrowed from the screen's child list, in its order; use them before any child
// is removed.
std::vector<const engine::Node*> spritesInPlay(const engine::Node* screen) {
    std::vector<const engine::Node*> out;
    for (const auto& child : screen->getChildren()) {
        const auto* s = dynamic_cast<const engine::Sprite*>(child.get());
        // The parked test is an exact match; a sprite moved off the glass to some other place is
        // dropped by the intersection test below.
        if (!s || !s->isVisible() || s->getOpacity() == 0 || s->getPosition() == toolkit::kParked)
            continue;
        // On its way somewhere (a clean plate sliding away, a piece falling
        // into the bin): looked at where it comes to rest. A held tool
        // (254) is looked at even while it animates (a spray pumping).
        if (s->getNumberOfRunningActions() > 0 && s->getOpacity() != toolkit::kHeld)
            continue;
        const Rect box = glassBox(s);
        if (!box.intersectsRect(kGlass))
            continue;  // moved out of play
        // Equality counts as covering, so a picture of exactly 768 x 1024 is left out, while one
        // that stops short on any side stays in and is checked.
        if (box.getMinX() <= kGlass.getMinX() && box.getMaxX() >= kGlass.getMaxX() &&
            box.getMinY() <= kGlass.getMinY() && box.getMaxY() >= kGlass.getMaxY())
            continue;  // a full-screen picture
        out.push_back(s);
    }
    return out;
}

namespace {
// How `box` runs off the glass, or "" if it lies on it.
std::string offBy(const engine::Node* node, const Rect& box) {
    // Positive values are units past an edge, negative ones the room left: a box from x -3 to 90
    // gives left 3 and right -678.
    const float left = kGlass.getMinX() - box.getMinX();
    const float right = box.getMaxX() - kGlass.getMaxX();
    const float below = kGlass.getMinY() - box.getMinY();
    const float above = box.getMaxY() - kGlass.getMaxY();
    if (std::max({left, right, below, above}) <= 0.5f)
        return "";
    std::ostringstream line;
    // The position printed is in the parent's coordinates, while the overhangs after it are in
    // glass units.
    line << nameOf(node) << " at (" << node->getPositionX() << ", " << node->getPositionY()
         << ") runs off the glass:";
    if (left > 0.5f)
        line << " " << left << " past the left edge";
    if (right > 0.5f)
        line << " " << right << " past the right edge";
    if (below > 0.5f)
        line << " " << below << " past the bottom";
    if (above > 0.5f)
        line << " " << above << " past the top";
    return line.str();
}

// The drawn part of a built image, in its own pixels (top-left origin):
// min x, min y, max x + 1, max y + 1; empty if it cannot be read.
struct Drawn {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int width = 0, height = 0;
};
// A failed load is cached too, as all zeros, so it is not tried again. The reference stays good
// because a std::map does not move its entries when others are added.
const Drawn& drawnPart(const std::string& name) {
    static std::map<std::string, Drawn> cache;
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    Drawn d;
    std::string problem;
    if (auto image = glintvale::assets::loadPng(std::string(GLINTVALE_TEST_ASSET_DIR) + "/" + name,
                                                problem)) {
        d.width = image->width;
        d.height = image->height;
        // The minimums start at the far end and the maximums at 0, so an image with no pixel
        // opaque enough ends with maxX below minX, which drawnGlassBox takes as nothing drawn.
        d.minX = image->width;
        d.minY = image->height;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->rgba[(static_cast<std::size_t>(y) *
                                     static_cast<std::size_t>(image->width) +
                                 static_cast<std::size_t>(x)) *
                                    4 +
                                3] >= 128) {
                    d.minX = std::min(d.minX, x);
                    d.minY = std::min(d.minY, y);
                    // One past the pixel, so that max minus min is the size: columns 10 to 19 give
                    // 10 and 20.
                    d.maxX = std::max(d.maxX, x + 1);
                    d.maxY = std::max(d.maxY, y + 1);
                }
    }
    return cache.emplace(name, d).first->second;
}
}  // namespace

Rect drawnGlassBox(const engine::Sprite* sprite) {
    const Drawn& d = drawnPart(sprite->getFileName());
    const engine::Size size = sprite->getContentSize();
    // Besides an unreadable image, this catches one with nothing drawn and a sprite without size.
    // It must come before the divisions by the image's width and height.
    if (d.width == 0 || d.maxX <= d.minX || size.width <= 0 || size.height <= 0)
        return glassBox(sprite);
    // The content box spans the image; its y grows upwards.
    const float sx = size.width / static_cast<float>(d.width);
    const float sy = size.height / static_cast<float>(d.height);
    const float x0 = static_cast<float>(d.minX) * sx;
    const float x1 = static_cast<float>(d.maxX) * sx;
    // Rows count down from the top, so the lowest drawn row gives the smaller y. An image 200
    // pixels tall in a content height of 100 has sy 0.5, and rows 20 to 60 become y 70 to 90.
    const float y0 = size.height - static_cast<float>(d.maxY) * sy;
    const float y1 = size.height - static_cast<float>(d.minY) * sy;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // All four corners are needed: under a rotation any of them may be the outermost.
    for (const Vec2 corner : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x0, y1}, Vec2{x1, y1}}) {
        const Vec2 w = sprite->convertToWorldSpace(corner);
        minX = std::min(minX, w.x);
        minY = std::min(minY, w.y);
        maxX = std::max(maxX, w.x);
        maxY = std::max(maxY, w.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void GlassWatch::note(const engine::Node* node, const Rect& box, const std::string& when) {
    const float by = std::max({kGlass.getMinX() - box.getMinX(), box.getMaxX() - kGlass.getMaxX(),
                               kGlass.getMinY() - box.getMinY(), box.getMaxY() - kGlass.getMaxY()});
    if (by <= 0.5f)
        return;
    const std::string name = nameOf(node);
    const std::string line = when + ": " + offBy(node, box);
    // Sprites showing the same picture share one entry. Overhangs of 3, 7 and 5 in turn leave the
    // line for 7; on a tie the earlier sighting stays.
    for (Sighting& seen : seen_) {
        if (seen.name != name)
            continue;
        if (by > seen.by) {
            seen.by = by;
            seen.line = line;
        }
        return;
    }
    seen_.push_back({name, line, by});
}

void GlassWatch::look(const engine::Node* screen, const std::string& when) {
    if (screen)
        for (const engine::Node* node : spritesInPlay(screen)) note(node, glassBox(node), when);
}

void GlassWatch::lookDrawn(const engine::Node* screen, const std::string& when) {
    if (!screen)
        return;
    for (const engine::Node* node : spritesInPlay(screen)) {
        // The static_cast is enough because spritesInPlay returns only nodes that passed a
        // dynamic_cast to Sprite.
        const auto* sprite = static_cast<const engine::Sprite*>(node);
        if (std::find(ignored_.begin(), ignored_.end(), sprite->getFileName()) == ignored_.end())
            note(node, drawnGlassBox(sprite), when);
    }
}

// Lines come in the order the pictures were first seen off the glass; the text is empty if none
// was.
std::string GlassWatch::report() const {
    std::string out;
    for (const Sighting& seen : seen_) out += seen.line + "\n";
    return out;
}

}  // namespace testing_support
