#include "platform/web/web_services.h"

#include <emscripten/emscripten.h>

#include "engine/base/log.h"

// Every browser the game runs in has Web Crypto; its words are the
// platform's random device.
EM_JS(unsigned, glintvale_random_word, (),
      { return crypto.getRandomValues(new Uint32Array(1))[0]; });

extern "C" {
int glintvale_open_url(const char* url);
void glintvale_alert(const char* message, const char* title);
}

namespace platform::web {

bool WebPlatformServices::openURL(const std::string& url) {
    // The page checks the scheme after resolving the address, where a
    // relative one becomes absolute.
    if (glintvale_open_url(url.c_str()) != 0)
        return true;
    engine::logWarning("refused to open \"" + url + "\": only http and https pages are opened");
    return false;
}

void WebPlatformServices::showMessageBox(const std::string& message, const std::string& title) {
    engine::logInfo("alert: " + title + ": " + message);
    glintvale_alert(message.c_str(), title.c_str());
}

std::uint64_t WebPlatformServices::randomSeed() {
    return static_cast<std::uint64_t>(glintvale_random_word()) << 32 | glintvale_random_word();
}

void WebPlatformServices::requestExit(int /*status*/) {
    exitRequested_ = true;
}

}  // namespace platform::web
