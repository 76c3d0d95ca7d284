// The view the game is shown in: its frame size in pixels and the design
// resolution laid over it. Platform backends subclass it for a real window;
// the plain class is the headless view.
#pragma once

#include <functional>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

enum class ResolutionPolicy {
    // The design area is stretched over the whole frame, each axis on its
    // own: no borders, no cropping, aspect not kept.
    ExactFit,
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

class GLView : public Ref {
  public:
    using Factory = std::function<GLView*(const std::string& title)>;
    // Creates the platform's view (the backend installs a factory); with no
    // backend, a headless 768 × 1024 view.
    static GLView* createWithTitle(const std::string& title);
    static void setFactory(Factory factory);
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    static GLView* createHeadless(Size frameSize);

    const std::string& getTitle() const { return title_; }
    Size getFrameSize() const { return frameSize_; }
    virtual void setFrameSize(Size size) { frameSize_ = size; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // View point (pixels, origin top-left) to design point (origin bottom-left).
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToView(Vec2 glPoint) const;

    virtual void swapBuffers() {}
    virtual void end() {}

  protected:
    GLView() = default;
    std::string title_;
    Size frameSize_{768, 1024};
    Size design_{768, 1024};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

}  // namespace engine
