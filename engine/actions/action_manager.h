// Steps the actions of every running node once per frame.
//
// Actions are owned by their node; this keeps the list of nodes that have
// any. An action added during a frame's update is first stepped on the next
// frame, and stopping actions from inside an action's call-back is safe.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action, Node* target);
    void removeAllActionsFromTarget(Node* target);
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void update(float dt);
    // Nodes that currently hold actions (for tests and statistics).
    std::size_t targetCount() const;

  private:
    void forgetTarget(Node* target);
    std::vector<Node*> targets_;
    std::uint64_t tick_ = 0;
    bool updating_ = false;
};

}  // namespace engine
