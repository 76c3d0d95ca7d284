#include "engine/scene/sprite.h"

#include <algorithm>

#include "engine/director/director.h"
#include "engine/render/renderer.h"

namespace engine {

Sprite::Sprite() : blend_(BlendMode::Premultiplied) {
    anchor_ = {0.5f, 0.5f};
    isSprite_ = true;
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->setTexture(file);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    s->setTexture(texture);
    s->autorelease();
    return s;
}

void Sprite::setTexture(const std::string& file) {
    Texture* texture = Director::getInstance()->getTextureCache()->addImage(file);
    setTexture(texture);
    fromFile_ = true;
    if (!texture)
        missingFile_ = std::make_unique<std::string>(file);
}

void Sprite::setTexture(Texture* texture) {
    if (texture != texture_.get())
        pictureChanged();
    texture_ = texture;
    fromFile_ = false;
    missingFile_.reset();
    setContentSize(texture ? texture->getContentSize() : Size{});
}

const std::string& Sprite::getFileName() const {
    static const std::string none;
    if (!fromFile_)
        return none;
    // The cache names an image by the file it was asked for.
    return texture_ ? texture_->getName() : missingFile_ ? *missingFile_ : none;
}

void Sprite::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                   std::uint8_t inherited) {
    if (!getChildren().empty()) {
        Node::visit(renderer, parentToWorld, inherited);
        return;
    }
    if (!visible_)
        return;
    Sprite::draw(renderer, parentToWorld * getNodeToParentTransform(),
                 shownOpacity(opacity_, inherited));
}

namespace {
constexpr std::size_t kTurnsAhead = 32;
}  // namespace

std::size_t Sprite::visitRun(Renderer& renderer, const AffineTransform& parentToWorld,
                             std::uint8_t parentOpacity, const RefPtr<Node>* nodes,
                             std::size_t count) {
    auto* first = static_cast<Sprite*>(nodes[0].get());
    Texture* texture = first->texture_.get();
    const std::uint8_t firstOpacity = shownOpacity(first->opacity_, parentOpacity);
    if (!first->visible_ || !texture || firstOpacity == 0 || count == 1) {
        first->visit(renderer, parentToWorld, parentOpacity);
        return 1;
    }
    const bool opaqueImage = texture->isOpaque();
    std::uint32_t rgba = packPremultiplied(first->color_, firstOpacity);
    const BlendMode blend = drawnBlend(first->blend_, rgba, opaqueImage);
    const RectRun run = renderer.beginRects(*texture, blend, count);
    if (!run.quads) {
        first->visit(renderer, parentToWorld, parentOpacity);
        return 1;
    }
    // The run ends at the first node that would be drawn otherwise; nodes
    // that show nothing (hidden, transparent, imageless) are passed over,
    // as their own visits would.
    std::size_t taken = 0, written = 0;
    Color3B color = first->color_;
    std::uint8_t lastOpacity = firstOpacity;
    BlendMode ownBlend = first->blend_;
    bool sameBlend = true;
    // Sprites straight on a screen's root: their own transform is the
    // world's, with no product to form.
    const AffineTransform& p = parentToWorld;
    const bool parentIsIdentity =
        p.a == 1 && p.b == 0 && p.c == 0 && p.d == 1 && p.tx == 0 && p.ty == 0;
    for (; taken < count; ++taken) {
        // Turns are worked out a handful of nodes ahead, out of the loop
        // that writes the corners (a call in it would spill its registers).
        if (taken % kTurnsAhead == 0) {
            const std::size_t end = std::min(count, taken + kTurnsAhead);
            for (std::size_t i = taken; i < end; ++i) nodes[i]->keepTurnCurrent();
        }
        Node* node = nodes[taken].get();
        if (!node->isSprite() || !node->getChildren().empty())
            break;
        auto* s = static_cast<Sprite*>(node);
        if (!s->visible_ || !s->texture_)
            continue;
        const std::uint8_t opacity = shownOpacity(s->opacity_, parentOpacity);
        if (opacity == 0)
            continue;
        if (s->texture_.get() != texture)
            break;
        // Most sprites of a run share colour and opacity: the colour and
        // the blend it takes are worked out once for them.
        if (s->color_ != color || opacity != lastOpacity || s->blend_ != ownBlend) {
            color = s->color_;
            lastOpacity = opacity;
            ownBlend = s->blend_;
            rgba = packPremultiplied(color, opacity);
            sameBlend = drawnBlend(ownBlend, rgba, opaqueImage) == blend;
        }
        if (!sameBlend)
            break;
        const AffineTransform local = s->transformWithKeptTurn();
        texturedRectQuad(run.quads + written * 4, parentIsIdentity ? local : parentToWorld * local,
                         s->contentSize_, rgba, run.uLeft, run.vBottom, run.uRight, run.vTop);
        ++written;
    }
    renderer.endRects(written);
    return taken;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& m, std::uint8_t opacity) {
    if (!texture_ || opacity == 0)
        return;
    renderer.drawTexturedRect(*texture_, blend_, m, contentSize_,
                              packPremultiplied(color_, opacity));
}

void drawTexturedRect(Renderer& renderer, Texture& texture, BlendMode blend,
                      const AffineTransform& m, Size size, std::uint32_t rgba) {
    renderer.drawTexturedRect(texture, blend, m, size, rgba);
}

void Renderer::drawTexturedRect(Texture& texture, BlendMode blend, const AffineTransform& m,
                                Size size, std::uint32_t rgba) {
    Quad q;
    texturedRectQuad(q.v, m, size, rgba);
    drawQuads(texture, blend, &q, 1);
}

}  // namespace engine
