/*
 * Drives the game from the running screen to a wanted room by reading the screen's name and doing
 * the one action that fits it. The overload taking a screen name only builds the arrival test; the
 * other holds the loop. That loop asks the test before acting, so a caller who is already there
 * gets just one frame.
 */
#include "tests/support/room_entry.h"

namespace testing_support {

void enterRoom(platform::HeadlessRuntime& rt, const std::string& tile, const std::string& screen) {
    enterRoom(rt, tile, [&rt, &screen] { return rt.screenName() == screen; });
}

void enterRoom(platform::HeadlessRuntime& rt, const std::string& tile,
               const std::function<bool()>& arrived) {
    // Each pass deals with one screen and then looks again, so leaving another room and choosing
    // the tile take separate passes. The bound stops a screen that never changes from looping
    // forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (arrived()) {
            // Its listener joins on the first tick.
            rt.frame();
            return;
        }
        const std::string name = rt.screenName();
        if (name == "Main_screen") {
            rt.advance(2.5);
            if (engine::Sprite* play = rt.findSprite("PlayBtn.png"))
                rt.tap(play);
            rt.advance(1.1);
        } else if (name == "Level_screen") {
            rt.advance(2.1);
            if (engine::Sprite* t = rt.findSprite(tile))
                rt.tap(t);
            rt.advance(1.1);
        } else {
            // Any other room: leave through its settings panel.
            rt.advance(0.7);
            rt.back();
            rt.frame();
            if (engine::Sprite* yes = rt.findSprite("Popup_YES.png"))
                rt.tap(yes);
            rt.frame();
        }
    }
}

}  // namespace testing_support
