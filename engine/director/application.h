// The application base the host drives: launch, background, foreground.
// Exactly one exists at a time; making a new one replaces the old as the
// instance the host talks to.
#pragma once

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    // Called before the GL surface is made.
    virtual void initGLContextAttrs() {}
    // Called once when the engine is ready.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
