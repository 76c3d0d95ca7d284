// What a room knows of the settings button it carries and of the
// leave-room popup behind it. The panel itself is a menu; the room frame
// gets one through the screen table (toolkit/navigation.h) and never
// includes it.
#pragma once

#include "engine/scene/sprite.h"
#include "toolkit/screen_frame.h"

namespace toolkit {

class SettingsOverlay : public ScreenFrame {
  public:
    virtual bool isPopupOpen() const = 0;
    virtual engine::Sprite* getSettingsButton() const = 0;
    virtual engine::Sprite* getYesButton() const = 0;
    virtual engine::Sprite* getNoButton() const = 0;

  protected:
    SettingsOverlay() = default;
};

}  // namespace toolkit
