// The browser's answers to what the game asks of the operating system: a
// web page opens in a new tab (http and https only, relative addresses
// resolved against the game's page), an alert is the browser's alert, and
// an exit request leaves the game's page once the frame is over.
#pragma once

#include <string>

#include "engine/services/platform_services.h"

namespace platform::web {

class WebPlatformServices final : public engine::PlatformServices {
  public:
    bool openURL(const std::string& url) override;
    void showMessageBox(const std::string& message, const std::string& title) override;
    void requestExit(int status) override;
    // From the browser's random device (Web Crypto).
    std::uint64_t randomSeed() override;

    bool exitRequested() const { return exitRequested_; }

  private:
    bool exitRequested_ = false;
};

}  // namespace platform::web
