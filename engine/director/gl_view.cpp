/*
 * Creates views through an installed factory or, without one, as headless views, and maps points
 * between the top-left pixel frame and the bottom-left design area. The headless views are
 * autoreleased, so a caller that keeps one must retain it.
 */
#include "engine/director/gl_view.h"

namespace engine {
namespace {
// Built on first use, so a factory can be installed even during static initialisation.
GLView::Factory& factory() {
    static GLView::Factory f;
    return f;
}
GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}
class HeadlessView final : public GLView {
  public:
    HeadlessView(const std::string& title, Size frame) {
        title_ = title;
        frameSize_ = frame;
    }
};
}  // namespace

GLView* GLView::createWithTitle(const std::string& title) {
    if (factory())
        return factory()(title);
    auto* v = new HeadlessView(title, {768, 1024});
    v->autorelease();
    return v;
}

GLView* GLView::createHeadless(Size frameSize) {
    auto* v = new HeadlessView("headless", frameSize);
    v->autorelease();
    return v;
}

void GLView::setFactory(Factory f) {
    factory() = std::move(f);
}
void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs() = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return contextAttrs();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    design_ = {width, height};
    policy_ = policy;
}

Vec2 GLView::convertToGL(Vec2 p) const {
    if (frameSize_.width <= 0 || frameSize_.height <= 0)
        return {};
    const float sx = design_.width / frameSize_.width;
    const float sy = design_.height / frameSize_.height;
    // In a 384 × 512 frame under a 768 × 1024 design both scales are 2, so (100, 100) becomes
    // (200, 824); convertToView takes it back.
    return {p.x * sx, design_.height - p.y * sy};
}

Vec2 GLView::convertToView(Vec2 p) const {
    if (design_.width <= 0 || design_.height <= 0)
        return {};
    const float sx = frameSize_.width / design_.width;
    const float sy = frameSize_.height / design_.height;
    return {p.x * sx, (design_.height - p.y) * sy};
}

}  // namespace engine
