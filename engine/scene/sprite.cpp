#include "engine/scene/sprite.h"

#include "engine/director/director.h"
#include "engine/render/renderer.h"

namespace engine {

Sprite::Sprite() : blend_(BlendMode::Premultiplied) {
    anchor_ = {0.5f, 0.5f};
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
    setTexture(Director::getInstance()->getTextureCache()->addImage(file));
    file_ = file;
}

void Sprite::setTexture(Texture* texture) {
    if (texture != texture_.get())
        pictureChanged();
    texture_ = texture;
    file_.clear();
    setContentSize(texture ? texture->getContentSize() : Size{});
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
