/*
 * Builds scenes and layers in two steps, construction then a virtual init that sizes them to the
 * director's window, and returns them autoreleased.
 */
#include "engine/scene/scene.h"

#include "engine/director/director.h"

namespace engine {
namespace {
void coverDesignArea(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
    // Read once here; a later size change does not reach the node.
    node.setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

Scene* Scene::create() {
    auto* s = new Scene();
    s->init();
    s->autorelease();
    return s;
}

bool Scene::init() {
    coverDesignArea(*this);
    return true;
}

Layer* Layer::create() {
    auto* l = new Layer();
    l->init();
    l->autorelease();
    return l;
}

bool Layer::init() {
    coverDesignArea(*this);
    return true;
}

}  // namespace engine
