#include "tests/support/room_finger.h"

#include <gtest/gtest.h>

using engine::Vec2;

namespace testing_support {

Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

void RoomFinger::check(Vec2 p) const {
    constexpr engine::Rect kGlass{0, -128, 768, 1280};
    if (onGlassOnly_ && !kGlass.containsPoint(p))
        ADD_FAILURE() << "a finger cannot touch (" << p.x << ", " << p.y << "): off the screen";
}

void RoomFinger::down(Vec2 p) {
    check(p);
    rt_.touchDown(rt_.toScreen(p));
    rt_.frame();
}
void RoomFinger::move(Vec2 p) {
    check(p);
    rt_.touchMove(rt_.toScreen(p));
    rt_.frame();
}
void RoomFinger::up(Vec2 p) {
    check(p);
    rt_.touchUp(rt_.toScreen(p));
    rt_.frame();
}
void RoomFinger::tap(Vec2 p) {
    down(p);
    up(p);
}
void RoomFinger::tapNode(const engine::Node* node) {
    tap(centreOf(node));
}
void RoomFinger::dragTo(Vec2 from, Vec2 to, int moves) {
    down(from);
    slide(from, to, moves);
}
void RoomFinger::slide(Vec2 from, Vec2 to, int moves) {
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
}

void RoomFinger::goToRoom(const char* tile, const std::function<bool()>& arrived) {
    for (int attempt = 0; attempt < 8 && !arrived(); ++attempt) {
        const std::string name = rt_.screenName();
        if (name == "Main_screen") {
            wait(2.5);
            if (engine::Sprite* play = rt_.findSprite("PlayBtn.png"))
                rt_.tap(play);
            wait(1.1);
        } else if (name == "Level_screen") {
            wait(2.1);
            if (engine::Sprite* t = rt_.findSprite(tile))
                rt_.tap(t);
            wait(1.1);
        } else {
            wait(0.7);
            rt_.back();
            rt_.frame();
            if (engine::Sprite* yes = rt_.findSprite("Popup_YES.png"))
                rt_.tap(yes);
            rt_.frame();
        }
    }
    rt_.frame();
}

}  // namespace testing_support
