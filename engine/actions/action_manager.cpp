/*
 * Keeps the list of nodes that hold actions and steps those actions once per update(). Each listed
 * node stores its own index in actionSlot_, so it can be found and dropped without a search.
 * Call-backs may add or remove actions in the middle of an update, so during one the code empties
 * slots instead of erasing them and closes the gaps afterwards.
 */
#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/scene/node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target)
        return;
    // update() raises tick_ before it steps anything, so 0 never matches a running tick. An action
    // added during tick 7 is passed over in tick 7 and first stepped in tick 8.
    action->addedTick_ = updating_ ? tick_ : 0;
    target->actions_.emplace_back(action);
    if (target->actionSlot_ < 0) {
        target->actionSlot_ = static_cast<std::ptrdiff_t>(targets_.size());
        targets_.push_back(target);
    }
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action, Node* target) {
    if (!action || !target)
        return;
    auto& list = target->actions_;
    for (auto& slot : list) {
        if (slot.get() != action)
            continue;
        // Holds the action while its slot is emptied, so stop() still has a live object to run on.
        RefPtr<Action> keep = slot;
        slot.reset();
        keep->stop();
        break;
    }
    // While the node is being stepped, update() walks this list by index; erasing now would shift
    // the entries under it.
    if (!target->steppingActions_) {
        std::erase_if(list, [](const RefPtr<Action>& a) { return !a; });
        if (list.empty())
            forgetTarget(target);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target)
        return;
    // Move the list out first: stopping may run code that inspects it.
    std::vector<RefPtr<Action>> old;
    // Copies rather than swaps here, because the list must keep its length until the stepping loop
    // is through.
    if (target->steppingActions_) {
        old = target->actions_;
        for (auto& slot : target->actions_) slot.reset();
    } else {
        old.swap(target->actions_);
        forgetTarget(target);
    }
    for (auto& a : old) {
        if (a)
            a->stop();
    }
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!target)
        return 0;
    return static_cast<std::size_t>(std::count_if(target->actions_.begin(), target->actions_.end(),
                                                  [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::forgetTarget(Node* target) {
    const std::ptrdiff_t slot = target->actionSlot_;
    if (slot < 0)
        return;
    target->actionSlot_ = -1;
    const auto index = static_cast<std::size_t>(slot);
    if (updating_) {
        targets_[index] = nullptr;  // compacted after the update
        return;
    }
    // Fills the hole with the last node. Forgetting A in A, B, C leaves C, B, and C's slot becomes
    // 0.
    Node* last = targets_.back();
    targets_[index] = last;
    last->actionSlot_ = slot;
    targets_.pop_back();
    // `last` may be the target itself.
    target->actionSlot_ = -1;
}

void ActionManager::update(float dt) {
    ++tick_;
    updating_ = true;
    // Fixed before the loop, so nodes listed by call-backs wait for the next update.
    const std::size_t count = targets_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Node* node = targets_[i];
        if (!node || !node->isRunning())
            continue;
        // Keep the node alive: an action may remove it from the tree.
        node->retain();
        node->steppingActions_ = true;
        const std::size_t n = node->actions_.size();
        for (std::size_t j = 0; j < n; ++j) {
            RefPtr<Action> action = node->actions_[j];
            if (!action || action->addedTick_ == tick_)
                continue;
            action->step(dt);
            // The call-back may have removed this action already; then its slot is empty and
            // stop() has been called, so it must not be stopped twice.
            if (node->actions_[j] == action && action->isDone()) {
                node->actions_[j].reset();
                action->stop();
            }
        }
        node->steppingActions_ = false;
        std::erase_if(node->actions_, [](const RefPtr<Action>& a) { return !a; });
        if (node->actions_.empty())
            forgetTarget(node);
        node->release();
    }
    updating_ = false;
    // Close the gaps left by targets that lost their last action.
    std::size_t w = 0;
    // Compacts in place, which works because w never passes r. A, null, C becomes A, C with C at
    // slot 1.
    for (std::size_t r = 0; r < targets_.size(); ++r) {
        Node* node = targets_[r];
        if (!node)
            continue;
        node->actionSlot_ = static_cast<std::ptrdiff_t>(w);
        targets_[w++] = node;
    }
    targets_.resize(w);
}

std::size_t ActionManager::targetCount() const {
    return targets_.size();
}

}  // namespace engine
