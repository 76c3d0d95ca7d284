// Node: the element of the scene graph.
//
// A node has a transform (position, anchor point, scale, rotation), a
// content size, visibility, opacity and colour, a z-order, a tag, children it
// owns by reference, and it can run actions and scheduled callbacks. Actions,
// timers and listeners of a node only run while the node is part of the
// running scene; when the node leaves the tree (or its scene is replaced)
// they are cleaned up, so nothing aimed at a released node can ever run.
//
// Not here: drawing (the Renderer draws what visit() submits) and input
// routing (EventDispatcher).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Action;
class ActionManager;
class Renderer;
class Scheduler;
class EventDispatcher;

class Node : public Ref {
  public:
    static Node* create();

    // Class name of the concrete node, e.g. "Main_screen"; used by tools and
    // tests to tell which screen is running.
    virtual const char* typeName() const { return "Node"; }
    virtual bool init() { return true; }

    // --- transform -------------------------------------------------------
    // Setters that change nothing leave the transform and the picture
    // alone: screens set the same position or scale frame after frame.
    // Position and rotation change every frame for whatever moves, so they
    // are inline.
    void setPosition(Vec2 position) {
        if (position == position_)
            return;
        position_ = position;
        pictureChanged();
    }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) {
        if (degrees == rotation_)
            return;
        rotation_ = degrees;
        trigStale_ = true;
        pictureChanged();
    }
    float getRotation() const { return rotation_; }
    void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    // Layers place their bottom-left corner at their position but still
    // scale and rotate about their anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    // --- appearance ------------------------------------------------------
    void setVisible(bool visible) {
        if (visible != visible_) {
            visible_ = visible;
            pictureChanged();
        }
    }
    bool isVisible() const { return visible_; }
    // Read back exactly as set: game code keeps object state in it.
    virtual void setOpacity(std::uint8_t opacity) {
        if (opacity != opacity_) {
            opacity_ = opacity;
            pictureChanged();
        }
    }
    std::uint8_t getOpacity() const { return opacity_; }
    // When on, children are drawn with this node's opacity multiplied in.
    void setCascadeOpacityEnabled(bool enabled) {
        if (enabled != cascadeOpacity_) {
            cascadeOpacity_ = enabled;
            pictureChanged();
        }
    }
    virtual void setColor(Color3B color) {
        if (!(color == color_)) {
            color_ = color;
            pictureChanged();
        }
    }
    Color3B getColor() const { return color_; }

    // --- tree ------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    // Removes and, with cleanup, stops the child's actions, timers and
    // listeners. The child is released; it dies if nobody else holds it.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    bool isSprite() const { return isSprite_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    std::uint64_t getOrderOfArrival() const { return orderOfArrival_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { cold().name = std::move(name); }
    const std::string& getName() const;
    // Children in drawing order: by z-order, creation order among equals.
    void sortChildren();

    // --- geometry --------------------------------------------------------
    // Worked out afresh at every call: a dozen products are cheaper than
    // keeping a copy up to date in every node. The turn's sine and cosine
    // are kept until the angle changes (most nodes move without turning).
    AffineTransform getNodeToParentTransform() const {
        keepTurnCurrent();
        return transformWithKeptTurn();
    }
    // Works out the turn's sine and cosine if the angle changed since.
    void keepTurnCurrent() const {
        if (trigStale_)
            updateTrig();
    }
    // getNodeToParentTransform() for a node whose turn is current: no call
    // out, so a loop over many nodes keeps its values in registers.
    AffineTransform transformWithKeptTurn() const {
        const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
        float px = position_.x, py = position_.y;
        if (ignoreAnchorForPosition_) {
            px = px + ax;
            py = py + ay;
        }
        AffineTransform t;
        t.a = cos_ * scaleX_;
        t.b = sin_ * scaleX_;
        t.c = -sin_ * scaleY_;
        t.d = cos_ * scaleY_;
        t.tx = px - (t.a * ax + t.c * ay);
        t.ty = py - (t.b * ax + t.d * ay);
        return t;
    }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // --- actions ---------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    std::size_t getNumberOfRunningActions() const;

    // --- scheduling ------------------------------------------------------
    // Calls `callback` once after `delay` seconds of running time (0 = next
    // tick). Scheduling a key that is pending replaces it.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // --- lifecycle -------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and listeners of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing ---------------------------------------------------------
    // Walks the subtree in drawing order and submits what is visible.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld,
                       std::uint8_t parentOpacity);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, std::uint8_t opacity);

    // Changes whenever any node is added, removed or reordered anywhere;
    // the event dispatcher caches its priority order against it.
    static std::uint64_t graphRevision();
    // Changes whenever what the running scene shows may have changed: a
    // node of it moved, turned, was scaled, faded, recoloured, shown or
    // hidden, given another image or text, added, removed or reordered, or
    // a particle effect in it lives. The director draws a frame only when
    // it moved on since the last picture.
    static std::uint64_t pictureRevision() {
        if (pictureTouched_) {
            pictureTouched_ = false;
            ++pictureRevision_;
        }
        return pictureRevision_;
    }

  protected:
    Node();
    ~Node() override;

    // A node's own opacity with its parent's multiplied in.
    static std::uint8_t shownOpacity(std::uint8_t own, std::uint8_t inherited) {
        return inherited == 255 ? own : static_cast<std::uint8_t>((own * inherited + 127) / 255);
    }

    // What this node shows changed. Nodes outside the running scene show
    // nothing, so only theirs count (adding one to the scene counts).
    // (A flag, not a count: a frame's thousands of changes are stores of
    // one value, not a chain of increments each waiting for the last.)
    void pictureChanged() {
        if (running_)
            pictureTouched_ = true;
    }
    static void anyPictureChanged() { pictureTouched_ = true; }

    // Laid out by use. The first 64 bytes hold what moving a node writes
    // and drawing it reads; then its turn, its children and (a sprite's)
    // image. What only actions and names need lives apart, made when first
    // needed, so a plain sprite is one allocation and sprites made one
    // after another lie side by side in memory. (Not aligned to cache
    // lines: measured, aligned sprites lie 256 bytes apart, leaving half
    // the cache's sets unused, and draw slower.)
    Vec2 position_;
    float rotation_ = 0;

  private:
    bool running_ = false;
    bool childrenSorted_ = true;

  protected:
    bool visible_ = true;
    bool ignoreAnchorForPosition_ = false;
    bool cascadeOpacity_ = false;
    std::uint8_t opacity_ = 255;
    Color3B color_;

  private:
    mutable bool trigStale_ = false;  // cos_ and sin_ are not yet of rotation_

  protected:
    bool isSprite_ = false;  // a Sprite: siblings of one image are drawn as a run
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 anchor_;
    Size contentSize_;

  private:
    friend class ActionManager;
    void detachChild(std::size_t index, bool cleanup);
    // Children [from, to) in order, runs of childless sprites in one go.
    void visitChildren(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity,
                       std::size_t from, std::size_t to);
    void updateTrig() const;
    static inline std::uint64_t pictureRevision_ = 1;
    static inline bool pictureTouched_ = false;  // changed since pictureRevision() was read

    // What is rarely read: made the first time it is needed.
    struct Cold {
        // Actions are owned here; the ActionManager only steps them.
        std::vector<RefPtr<Action>> actions;
        std::ptrdiff_t actionSlot = -1;
        bool steppingActions = false;
        std::string name;
    };
    Cold& cold();

    int localZOrder_ = 0;
    mutable float cos_ = 1, sin_ = 0;  // of the turn
    std::vector<RefPtr<Node>> children_;
    Node* parent_ = nullptr;
    std::unique_ptr<Cold> cold_;
    int tag_ = -1;
    // Kept here, not with the rarely read: every added node has one, and a
    // node that needs nothing else then allocates nothing else.
    std::uint64_t orderOfArrival_ = 0;
};

}  // namespace engine
