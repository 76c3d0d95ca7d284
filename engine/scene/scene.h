// Scene: the root of a node tree the director runs; Layer: a full-screen
// node that screens derive from. Both cover the design area, sit with their
// bottom-left corner at their position and scale about their centre, so a
// layer squashed vertically stays centred on the screen.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    const char* typeName() const override { return "Scene"; }
    bool init() override;

  protected:
    Scene() = default;
};

class Layer : public Node {
  public:
    static Layer* create();
    const char* typeName() const override { return "Layer"; }
    bool init() override;

  protected:
    Layer() = default;
};

}  // namespace engine
