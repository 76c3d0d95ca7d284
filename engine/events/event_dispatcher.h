// Routes touches and keys to listeners in scene-graph priority: the node
// drawn front-most is asked first. Every listener sees every touch (none
// swallows). Listeners of nodes outside the running scene are skipped. The
// dispatcher as a whole can be switched off; while off, events are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/ref.h"
#include "engine/events/event.h"

namespace engine {

class Node;
class Scene;

class EventDispatcher {
  public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void dispatchTouch(TouchPhase phase, Touch& touch);
    void dispatchKey(KeyCode code, bool pressed);

    std::size_t listenerCount() const;

  private:
    // Listeners of running nodes, front-most first.
    std::vector<RefPtr<EventListener>> orderedListeners(EventListener::Type type);

    std::vector<RefPtr<EventListener>> listeners_;
    bool enabled_ = true;
    // Cached priority order, valid while the scene graph is unchanged.
    std::vector<EventListener*> order_;
    std::uint64_t orderRevision_ = ~0ull;
    std::uint64_t listenersRevision_ = 0;
    std::uint64_t orderListenersRevision_ = ~0ull;
    const Scene* orderScene_ = nullptr;
};

}  // namespace engine
