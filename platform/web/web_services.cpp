#include "platform/web/web_services.h"

#include "engine/base/log.h"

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

void WebPlatformServices::requestExit(int /*status*/) {
    exitRequested_ = true;
}

}  // namespace platform::web
