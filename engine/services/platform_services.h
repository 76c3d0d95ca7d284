// What the game asks of the operating system: open a web page, show an alert
// box, end the process, a seed nobody can foresee. Backends decide how
// (xdg-open on Linux, the browser on the web, a recorder in tests).
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class PlatformServices {
  public:
    virtual ~PlatformServices() = default;
    // Returns false if the address was refused or could not be opened.
    virtual bool openURL(const std::string& url) = 0;
    virtual void showMessageBox(const std::string& message, const std::string& title) = 0;
    // Asks the host to end the process with this status once the current
    // frame is over (the store is flushed and the window closed first).
    virtual void requestExit(int status) = 0;
    // A seed from the platform's random device, different at every launch:
    // for what a child must not be able to learn by watching (the
    // grown-ups' check). Play draws from the director's seeds instead,
    // which runs and replays repeat.
    virtual std::uint64_t randomSeed();
};

class NullPlatformServices : public PlatformServices {
  public:
    bool openURL(const std::string&) override { return false; }
    void showMessageBox(const std::string&, const std::string&) override {}
    void requestExit(int) override {}
};

}  // namespace engine
