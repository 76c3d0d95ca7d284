// Input events: touches (one-by-one) and key releases, and the listeners
// that receive them.
#pragma once

#include <functional>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Node;

// One finger. Locations are in view (window) coordinates, origin top-left;
// getLocation() gives the design-space (GL) point.
class Touch {
  public:
    Touch() = default;
    Touch(int id, Vec2 viewLocation, Vec2 previousViewLocation)
        : id_(id), location_(viewLocation), previous_(previousViewLocation) {}
    int getId() const { return id_; }
    Vec2 getLocationInView() const { return location_; }
    Vec2 getPreviousLocationInView() const { return previous_; }
    Vec2 getLocation() const;

  private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

enum class KeyCode : int {
    None = 0,
    // The Android back key; desktops map Escape and Backspace to it.
    Back = 6,
    Other = 1000,
};

class Event {
  public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }

  private:
    Type type_;
};

class EventListener : public Ref {
  public:
    enum class Type { TouchOneByOne, Keyboard };
    Type getType() const { return type_; }
    Node* getAssociatedNode() const { return node_; }
    bool isRegistered() const { return registered_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

  protected:
    explicit EventListener(Type type) : type_(type) {}

  private:
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    bool registered_ = false;
    bool enabled_ = true;
};

class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    // Returns true to claim the touch and then receive its moves and end.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    // Kept for vocabulary; this game never swallows, and the dispatcher
    // hands every touch to every listener that wants it.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

  private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow_ = false;
    std::vector<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

  private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
