#include "tests/support/glass_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "toolkit/drag_tool.h"

using engine::Rect;
using engine::Vec2;

namespace testing_support {

namespace {
constexpr Rect kGlass{0, 0, 768, 1024};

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

Vec2 layerOffset(const engine::Node* layer, Vec2 glassOffset) {
    const Vec2 origin = layer->convertToNodeSpace({384, 512});
    return layer->convertToNodeSpace(Vec2{384, 512} + glassOffset) - origin;
}

std::vector<const engine::Node*> spritesInPlay(const engine::Node* screen) {
    std::vector<const engine::Node*> out;
    for (const auto& child : screen->getChildren()) {
        const auto* s = dynamic_cast<const engine::Sprite*>(child.get());
        if (!s || !s->isVisible() || s->getOpacity() == 0 || s->getPosition() == toolkit::kParked)
            continue;
        const Rect box = glassBox(s);
        if (box.getMinX() <= kGlass.getMinX() && box.getMaxX() >= kGlass.getMaxX() &&
            box.getMinY() <= kGlass.getMinY() && box.getMaxY() >= kGlass.getMaxY())
            continue;  // a full-screen picture
        out.push_back(s);
    }
    return out;
}

std::vector<std::string> offGlass(std::span<const engine::Node* const> nodes) {
    std::vector<std::string> out;
    for (const engine::Node* node : nodes) {
        const Rect box = glassBox(node);
        const float left = kGlass.getMinX() - box.getMinX();
        const float right = box.getMaxX() - kGlass.getMaxX();
        const float below = kGlass.getMinY() - box.getMinY();
        const float above = box.getMaxY() - kGlass.getMaxY();
        if (std::max({left, right, below, above}) <= 0.5f)
            continue;
        std::ostringstream line;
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
        out.push_back(line.str());
    }
    return out;
}

}  // namespace testing_support
