// What a child's finger meets on the glass: a node's hit box as the screen
// shows it (after the room layer's squash), how far a point lies inside
// it, and whether what a step needs is all on the glass. One design unit
// on the glass is one unit of the 768 x 1024 design area.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace testing_support {

// A node's hit box on the glass (design-area coordinates).
engine::Rect glassBox(const engine::Node* node);
// How far the node's point `p` (in the node's parent's coordinates) lies
// inside the node's hit box, on the glass: the least distance to any of
// its four edges; negative when outside.
float glassMargin(const engine::Node* node, engine::Vec2 p);
// The same for a rectangle of `layer`'s own coordinates and a point of it.
float glassMargin(const engine::Node* layer, const engine::Rect& box, engine::Vec2 p);
// The short side of a node's hit box on the glass.
float glassShortSide(const engine::Node* node);
// `glassOffset` (design units on the glass) as an offset in `layer`'s own
// coordinates, for a finger placed near a point of that layer.
engine::Vec2 layerOffset(const engine::Node* layer, engine::Vec2 glassOffset);

// Where a child taps near a pulsing hand: on its fingertip, a little short
// of it in each direction, and on the finger itself (the hand lies down and
// to the right of its tip). Glass units.
struct TapOffset {
    engine::Vec2 offset;
    const char* what;
};
inline constexpr TapOffset kTapOffsets[] = {
    {{0, 0}, "on the fingertip"}, {{0, -12}, "12 below it"},   {{0, 12}, "12 above it"},
    {{-12, 0}, "12 left of it"},  {{12, 0}, "12 right of it"}, {{9, -15}, "on the finger"},
};
// A tap hint's end must lie at least this far inside its target's hit box
// on the glass, so each of the taps above lands.
inline constexpr float kTapHintMargin = 24;

// The sprites of `screen` a step may need: its direct children that are
// sprites, shown (visible, opacity above 0), at rest (running no action, unless held)
// and in play (not parked nor moved wholly off the glass), except pictures
// that cover the whole glass (backgrounds).
std::vector<const engine::Node*> spritesInPlay(const engine::Node* screen);
// The part of a sprite's picture that is drawn (pixels at least half
// opaque, read from the built image), on the glass; its hit box if the
// image cannot be read.
engine::Rect drawnGlassBox(const engine::Sprite* sprite);

// Collects, over a whole playthrough, the sprites in play that were seen
// running off the glass: the worst sighting of each picture, with when.
class GlassWatch {
  public:
    // As a step begins: the hit box of each of `screen`'s sprites in play
    // (what a finger must reach) lies on the glass.
    void look(const engine::Node* screen, const std::string& when);
    // While a tool works: what is drawn of each sprite in play lies on the
    // glass (a tool's hit box may reach past the edge where it is empty).
    void lookDrawn(const engine::Node* screen, const std::string& when);
    // Leaves one picture out of lookDrawn (a known overhang, said why where
    // it is called).
    void ignoreDrawn(std::string image) { ignored_.push_back(std::move(image)); }
    bool clean() const { return seen_.empty(); }
    // One line per picture seen off the glass.
    std::string report() const;

  private:
    void note(const engine::Node* node, const engine::Rect& box, const std::string& when);
    struct Sighting {
        std::string name;
        std::string line;
        float by = 0;
    };
    std::vector<Sighting> seen_;
    std::vector<std::string> ignored_;
};

}  // namespace testing_support
