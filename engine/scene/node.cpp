/*
 * Keeps a tree of nodes, passes running state down it and draws it in order. Parents hold
 * references to their children, while children point back with a plain pointer that detachChild()
 * and the destructor clear. addChild() and detachChild() enter and leave a subtree when the parent
 * is running. Actions, timers and listeners live with the Director's managers under the node as
 * target, so cleanup() and the destructor must remove them there. visit() carries transform and
 * opacity down from parent to child and sorts children only when their order has been marked
 * stale.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/events/event_dispatcher.h"
#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"
#include "engine/scheduler/scheduler.h"

namespace engine {
namespace {
// Both counters are shared by all nodes and have no locking, so trees must be built and changed on
// one thread.
std::uint64_t gGraphRevision = 1;
std::uint64_t gArrival = 0;
}  // namespace

std::uint64_t Node::graphRevision() {
    return gGraphRevision;
}

Node::Node() = default;

Node::~Node() {
    // A child held by someone else outlives this node and must not keep a pointer to it.
    for (auto& child : children_) child->parent_ = nullptr;
    // Asks only for an existing Director, so a node destroyed during shutdown does not bring a new
    // one to life.
    if (Director* d = Director::getInstanceIfExists()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    ++gGraphRevision;
}

// Allocates on first use, so code that only reads should test cold_ first, as getName() does.
Node::Cold& Node::cold() {
    if (!cold_)
        cold_ = std::make_unique<Cold>();
    return *cold_;
}

const std::string& Node::getName() const {
    // The name is returned by reference, so the empty one must outlive the call.
    static const std::string none;
    return cold_ ? cold_->name : none;
}

Node* Node::create() {
    auto* n = new Node();
    n->autorelease();
    return n;
}

// --- transform ---------------------------------------------------------------

void Node::setAnchorPoint(Vec2 a) {
    if (a == anchor_)
        return;
    anchor_ = a;
    pictureChanged();
}
void Node::setScale(float s) {
    setScale(s, s);
}
void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_)
        return;
    scaleX_ = sx;
    scaleY_ = sy;
    pictureChanged();
}
void Node::setScaleX(float sx) {
    setScale(sx, scaleY_);
}
void Node::setScaleY(float sy) {
    setScale(scaleX_, sy);
}
void Node::setContentSize(Size s) {
    if (s == contentSize_)
        return;
    // The anchor is a fraction of the size, so this also shifts the content: with an anchor of
    // 0.5, growing from 100 to 200 wide moves the left edge 50 further left.
    contentSize_ = s;
    pictureChanged();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorForPosition_)
        return;
    ignoreAnchorForPosition_ = ignore;
    pictureChanged();
}

void Node::updateTrig() const {
    // Positive rotation turns clockwise on screen.
    if (rotation_ == 0) {
        cos_ = 1;
        sin_ = 0;
    } else {
        // At 90 degrees the sine is -1, so the node's x axis points down in a space where y grows
        // upwards.
        const float rad = -rotation_ * (3.14159265358979f / 180.0f);
        cos_ = std::cos(rad);
        sin_ = std::sin(rad);
    }
    trigStale_ = false;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so a point passes through the nearest parent first.
    // Position 10 inside a parent of size 0 at 100 with scale 2 ends at 100 + 2 × 10 = 120.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Rect Node::getBoundingBox() const {
    // Only the node's own size counts; children may reach beyond this box.
    return getNodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// --- tree --------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The child keeps the z-order and tag it already has. The null tests are needed here because
    // the arguments are worked out before the full version checks the child.
    addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : -1);
}
void Node::addChild(Node* child, int z) {
    addChild(child, z, child ? child->tag_ : -1);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this)
        return;
    // Moving a node means removing it from its old parent first.
    if (child->parent_) {
        logWarning("node already has a parent; not added twice");
        return;
    }
    children_.emplace_back(child);
    child->parent_ = this;
    child->localZOrder_ = z;
    child->tag_ = tag;
    // Renewed at every add, so a node taken out and put back comes last among those of equal
    // z-order.
    child->orderOfArrival_ = ++gArrival;
    childrenSorted_ = false;
    ++gGraphRevision;
    // By now the child is fully linked, so its onEnter() can use its parent. Under a parent that
    // is not running, it enters later with that parent.
    if (running_) {
        child->onEnter();
        pictureTouched_ = true;
    }
}

void Node::detachChild(std::size_t index, bool doCleanup) {
    // Keeps the child alive through the callbacks and the erase; if nobody else holds it, it dies
    // when this function returns.
    RefPtr<Node> child = children_[index];
    if (child->running_) {
        child->onExit();
        pictureTouched_ = true;
    }
    // Runs after onExit() and while parent_ is still set. Without cleanup the child's actions and
    // timers stay registered.
    if (doCleanup)
        child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    ++gGraphRevision;
}

void Node::removeChild(Node* child, bool doCleanup) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, doCleanup);
            return;
        }
    }
}

void Node::removeFromParent() {
    // This may release the last reference, so the caller must not touch the node afterwards unless
    // it holds one itself.
    if (parent_)
        parent_->removeChild(this, true);
}

// Taking the last child each time avoids shifting the others, and testing for empty each time also
// catches children added during the callbacks.
void Node::removeAllChildren() {
    while (!children_.empty()) detachChild(children_.size() - 1, true);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only and returns the first match in the current order. Untagged
    // nodes carry -1, so asking for -1 finds one of them.
    for (const auto& c : children_) {
        if (c->tag_ == tag)
            return c.get();
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_)
        return;
    localZOrder_ = z;
    if (parent_)
        parent_->childrenSorted_ = false;
    ++gGraphRevision;
    pictureChanged();
}

void Node::sortChildren() {
    if (childrenSorted_)
        return;
    // Given (z 0, arrival 5), (z -1, arrival 7) and (z 0, arrival 3), the order becomes arrivals
    // 7, 3, 5.
    std::stable_sort(children_.begin(), children_.end(),
                     [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                         if (a->localZOrder_ != b->localZOrder_)
                             return a->localZOrder_ < b->localZOrder_;
                         return a->orderOfArrival_ < b->orderOfArrival_;
                     });
    childrenSorted_ = true;
}

// --- actions -----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}
void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    Director::getInstance()->getActionManager()->removeAction(action, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling --------------------------------------------------------------

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->scheduleOnce(this, key, std::move(callback), delay);
}
void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, key, std::move(callback), interval, -1,
                                                      interval);
}
void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(this, key);
}
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}
void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}
void Node::scheduleUpdate() {
    // The callback holds a bare pointer to this node, which is why the destructor must unschedule
    // it. The call is virtual, so a subclass's update() runs.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, [this](float dt) { update(dt); });
}
void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}
void Node::update(float) {}

// --- lifecycle ---------------------------------------------------------------

void Node::onEnter() {
    // Set before the loop, so a child added during it is entered by addChild(); the check below
    // then keeps it from entering twice.
    running_ = true;
    // Children may be added while entering; index, don't iterate.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // The reference keeps the child alive if its own onEnter() removes it.
        RefPtr<Node> c = children_[i];
        if (!c->running_)
            c->onEnter();
    }
}

void Node::onExit() {
    // Cleared first, so a child added while leaving is not entered.
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> c = children_[i];
        if (c->running_)
            c->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    // Goes through the whole subtree whether it is running or not, since a node outside the scene
    // can hold actions and timers too.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> c = children_[i];
        c->cleanup();
    }
}

// --- drawing -----------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, std::uint8_t inherited) {
    // A hidden node hides its whole subtree.
    if (!visible_)
        return;
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    // Own 128 under inherited 128 gives (16384 + 127) / 255 = 64.
    const std::uint8_t shown = shownOpacity(opacity_, inherited);
    if (children_.empty()) {
        draw(renderer, world, shown);  // most nodes: a sprite alone
        return;
    }
    if (!childrenSorted_)
        sortChildren();
    // Without cascading, children start again from 255, so the opacity of nodes further up does
    // not reach them either.
    const std::uint8_t toChildren = cascadeOpacity_ ? shown : 255;
    // Relies on the sort above: negative z-orders form the front of the list. For -2, -1, 0, 3 the
    // count is 2, and those two are drawn before the node itself.
    std::size_t behind = 0;
    while (behind < children_.size() && children_[behind]->localZOrder_ < 0) ++behind;
    visitChildren(renderer, world, toChildren, 0, behind);
    draw(renderer, world, shown);
    visitChildren(renderer, world, toChildren, behind, children_.size());
}

void Node::visitChildren(Renderer& renderer, const AffineTransform& world, std::uint8_t opacity,
                         std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to;) {
        Node* child = children_[i].get();
        // Only childless sprites qualify; a node with children needs its own visit() to draw them.
        if (child->isSprite_ && child->children_.empty()) {
            // The result is how many children were dealt with, and it must be at least 1 or the
            // loop would not end. The run points straight into children_, so the list must not
            // change while drawing.
            i += Sprite::visitRun(renderer, world, opacity, children_.data() + i, to - i);
        } else {
            child->visit(renderer, world, opacity);
            ++i;
        }
    }
}

// A plain node shows nothing itself and serves to group and move its children.
void Node::draw(Renderer&, const AffineTransform&, std::uint8_t) {}

}  // namespace engine
