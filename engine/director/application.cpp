/*
 * Tracks the most recently constructed application; destroying an older one leaves the newer one
 * registered.
 */
#include "engine/director/application.h"

namespace engine {
namespace {
Application* gInstance = nullptr;
}

Application::Application() {
    gInstance = this;
}
Application::~Application() {
    if (gInstance == this)
        gInstance = nullptr;
}
Application* Application::getInstance() {
    return gInstance;
}

}  // namespace engine
