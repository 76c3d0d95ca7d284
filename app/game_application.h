// The application object the host drives: it sets up the design size, the
// frame rate and the persisted defaults, runs the main screen, and turns the
// music down in the background.
#pragma once

#include "engine/director/application.h"

class GameApplication : public engine::Application {
  public:
    // Installs the screen table, so that screens can open each other by name.
    GameApplication();
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
