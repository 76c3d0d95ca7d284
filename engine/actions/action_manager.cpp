/*
 * Drives actions through two levels of lists: the manager's targets, and each node's own actions,
 * with the node's actionSlot giving its index among the targets (-1 when absent). Adding an action
 * lists its node if needed. While an update walks these lists, removals only blank entries so that
 * indices stay valid. The update then drops the blanks, per node after its steps and for targets
 * at the end.
 */
#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/scene/node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target)
        return;
    // The tick is at least 1 during an update, so 0 never matches it and an action added between
    // frames is stepped by the next update.
    action->addedTick_ = updating_ ? tick_ : 0;
    Node::Cold& c = target->cold();
    c.actions.emplace_back(action);
    if (c.actionSlot < 0) {
        c.actionSlot = static_cast<std::ptrdiff_t>(targets_.size());
        targets_.push_back(target);
    }
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action, Node* target) {
    if (!action || !target || !target->cold_)
        return;
    auto& list = target->cold_->actions;
    for (auto& slot : list) {
        if (slot.get() != action)
            continue;
        // This reference keeps the action alive through stop(), after its slot has let go of it.
        RefPtr<Action> keep = slot;
        slot.reset();
        keep->stop();
        break;
    }
    if (!target->cold_->steppingActions) {
        std::erase_if(list, [](const RefPtr<Action>& a) { return !a; });
        if (list.empty())
            forgetTarget(target);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target || !target->cold_)
        return;
    Node::Cold& c = *target->cold_;
    // Move the list out first: stopping may run code that inspects it.
    std::vector<RefPtr<Action>> old;
    // While update() is indexing this list it must keep its length, so it is copied and blanked
    // instead of swapped away.
    if (c.steppingActions) {
        old = c.actions;
        for (auto& slot : c.actions) slot.reset();
    } else {
        old.swap(c.actions);
        forgetTarget(target);
    }
    for (auto& a : old) {
        if (a)
            a->stop();
    }
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!target || !target->cold_)
        return 0;
    const auto& list = target->cold_->actions;
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::forgetTarget(Node* target) {
    if (!target->cold_)
        return;
    const std::ptrdiff_t slot = target->cold_->actionSlot;
    if (slot < 0)
        return;
    target->cold_->actionSlot = -1;
    const auto index = static_cast<std::size_t>(slot);
    // Moving the last target into this slot now could make the running loop skip it and read past
    // the shortened list.
    if (updating_) {
        targets_[index] = nullptr;  // compacted after the update
        return;
    }
    // Removing B from [A, B, C] moves C to slot 1 and gives [A, C].
    Node* last = targets_.back();
    targets_[index] = last;
    last->cold_->actionSlot = slot;
    targets_.pop_back();
    // `last` may be the target itself.
    target->cold_->actionSlot = -1;
}

void ActionManager::update(float dt) {
    ++tick_;
    updating_ = true;
    // Targets appended during the loop lie beyond this count and wait for the next frame.
    const std::size_t count = targets_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Node* node = targets_[i];
        if (!node || !node->isRunning())
            continue;
        // Keep the node alive: an action may remove it from the tree.
        node->retain();
        // A node in the list has actions, so its cold part exists; it
        // stays while the node lives.
        Node::Cold& c = *node->cold_;
        c.steppingActions = true;
        const std::size_t n = c.actions.size();
        for (std::size_t j = 0; j < n; ++j) {
            RefPtr<Action> action = c.actions[j];
            if (!action || action->addedTick_ == tick_)
                continue;
            action->step(dt);
            // If the step itself removed the action, its slot no longer matches and stop() is not
            // called twice.
            if (c.actions[j] == action && action->isDone()) {
                c.actions[j].reset();
                action->stop();
            }
        }
        c.steppingActions = false;
        std::erase_if(c.actions, [](const RefPtr<Action>& a) { return !a; });
        if (c.actions.empty())
            forgetTarget(node);
        // This may destroy the node, so it comes after the last use of its cold part.
        node->release();
    }
    updating_ = false;
    // Close the gaps left by targets that lost their last action.
    std::size_t w = 0;
    for (std::size_t r = 0; r < targets_.size(); ++r) {
        Node* node = targets_[r];
        if (!node)
            continue;
        // [A, null, C] becomes [A, C], with C's slot going from 2 to 1.
        node->cold_->actionSlot = static_cast<std::ptrdiff_t>(w);
        targets_[w++] = node;
    }
    targets_.resize(w);
}

std::size_t ActionManager::targetCount() const {
    return targets_.size();
}

}  // namespace engine
