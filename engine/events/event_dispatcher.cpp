/*
 * Ties listeners to nodes and hands each event to a snapshot of them, sorted front-most first.
 * Touches and keys both go through orderedListeners, which reuses a cached order until the graph,
 * the listener list or the running scene changes. The snapshot holds references, so callbacks may
 * add or remove listeners during a dispatch, and live rechecks each one just before its turn.
 * Touch listeners also remember the finger ids they claimed, which decides who gets the later
 * moves and ends.
 */
#include "engine/events/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace engine {

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(location_);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener that is already registered is left as it is, so it belongs to one node until
    // removed. The node pointer is not a reference: a node's listeners have to be removed before
    // the node is destroyed.
    if (!listener || !node || listener->registered_)
        return;
    listener->node_ = node;
    listener->registered_ = true;
    listeners_.emplace_back(listener);
    ++listenersRevision_;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener)
        return;
    // Cleared before the erase, which may drop the last reference; a dispatch still holding the
    // listener sees the flag and skips it.
    listener->registered_ = false;
    listener->node_ = nullptr;
    std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) { return l.get() == listener; });
    ++listenersRevision_;
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) {
        if (l->node_ != node)
            return false;
        l->registered_ = false;
        l->node_ = nullptr;
        return true;
    });
    ++listenersRevision_;
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    listeners_.clear();
    ++listenersRevision_;
}

std::size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

namespace {
// Numbers nodes in drawing order: children behind (z < 0), the node, then
// children in front. Higher number = drawn later = front-most.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, std::size_t>& index,
                       std::size_t& next) {
    // Both loops rely on negative z coming first. With children at z -1 and 2, the first child
    // gets number 0, the node 1 and the second child 2.
    node->sortChildren();
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        numberInDrawOrder(children[i].get(), index, next);
    }
    index[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i].get(), index, next);
}
}  // namespace

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(EventListener::Type type) {
    const Scene* scene = Director::getInstance()->getRunningScene();
    // The remembered revisions start at ~0, so the first call builds the order. order_ can hold
    // plain pointers because listeners_ owns the objects and changes to that list bump
    // listenersRevision_, which forces a rebuild here.
    if (orderRevision_ != Node::graphRevision() || orderListenersRevision_ != listenersRevision_ ||
        orderScene_ != scene) {
        order_.clear();
        if (scene) {
            std::unordered_map<const Node*, std::size_t> index;
            std::size_t next = 0;
            numberInDrawOrder(const_cast<Scene*>(scene), index, next);
            std::vector<std::pair<std::size_t, EventListener*>> ranked;
            for (std::size_t i = 0; i < listeners_.size(); ++i) {
                // Nodes outside the running scene were given no number, so their listeners drop
                // out here.
                auto it = index.find(listeners_[i]->node_);
                if (it != index.end())
                    ranked.emplace_back(it->second, listeners_[i].get());
            }
            // Front-most first; among listeners of one node, the first added first.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            for (auto& [rank, l] : ranked) order_.push_back(l);
        }
        // Read again after the walk: if sortChildren moved the revision on, the value from before
        // it would make this fresh order look stale on the next call.
        orderRevision_ = Node::graphRevision();
        orderListenersRevision_ = listenersRevision_;
        orderScene_ = scene;
    }
    std::vector<RefPtr<EventListener>> out;
    out.reserve(order_.size());
    for (EventListener* l : order_) {
        if (l->getType() == type)
            out.emplace_back(l);
    }
    return out;
}

namespace {
// Keeps a listener's node alive while its callback runs.
struct NodeGuard {
    explicit NodeGuard(Node* n) : node(n) { node->retain(); }
    ~NodeGuard() { node->release(); }
    NodeGuard(const NodeGuard&) = delete;
    NodeGuard& operator=(const NodeGuard&) = delete;
    Node* node;
};

bool live(const EventListener& l) {
    return l.isRegistered() && l.isEnabled() && l.getAssociatedNode() &&
           l.getAssociatedNode()->isRunning();
}
}  // namespace

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch& touch) {
    if (!enabled_)
        return;
    Event event(Event::Type::Touch);
    const int id = touch.getId();
    for (auto& ref : orderedListeners(EventListener::Type::TouchOneByOne)) {
        // Switching the dispatcher off inside a callback affects the next
        // event, not the rest of this one; a screen torn down mid-dispatch
        // is no longer running and so is skipped.
        auto& l = static_cast<EventListenerTouchOneByOne&>(*ref);
        if (!live(l))
            continue;
        NodeGuard guard(l.getAssociatedNode());
        auto claimed = std::find(l.claimed_.begin(), l.claimed_.end(), id);
        switch (phase) {
            case TouchPhase::Began:
                // The finger may still be claimed if its end was missed, for instance while the
                // dispatcher was off; dropping the old claim keeps an id from being listed twice.
                if (claimed != l.claimed_.end())
                    l.claimed_.erase(claimed);
                if (l.onTouchBegan && l.onTouchBegan(&touch, &event))
                    l.claimed_.push_back(id);
                break;
            case TouchPhase::Moved:
                if (claimed != l.claimed_.end() && l.onTouchMoved)
                    l.onTouchMoved(&touch, &event);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                if (claimed == l.claimed_.end())
                    break;
                // The claim goes before the callback, while the iterator is still valid, and so
                // that a nested dispatch finds the finger already released.
                l.claimed_.erase(claimed);
                if (phase == TouchPhase::Ended && l.onTouchEnded)
                    l.onTouchEnded(&touch, &event);
                if (phase == TouchPhase::Cancelled && l.onTouchCancelled)
                    l.onTouchCancelled(&touch, &event);
                break;
        }
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_)
        return;
    Event event(Event::Type::Keyboard);
    // Keys have no claims: a release reaches a live listener even if it did not get the press.
    for (auto& ref : orderedListeners(EventListener::Type::Keyboard)) {
        auto& l = static_cast<EventListenerKeyboard&>(*ref);
        if (!live(l))
            continue;
        NodeGuard guard(l.getAssociatedNode());
        if (pressed && l.onKeyPressed)
            l.onKeyPressed(code, &event);
        if (!pressed && l.onKeyReleased)
            l.onKeyReleased(code, &event);
    }
}

}  // namespace engine
