// The desktop's answers to what the game asks of the operating system:
// web pages open in the user's browser through xdg-open (spawned with an
// argument vector, never a shell; one that fails is reported), alerts are SDL message boxes, and an
// exit request ends the window loop with its status.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/services/platform_services.h"

namespace platform::sdl {

class DesktopPlatformServices final : public engine::PlatformServices {
  public:
    // `opener` is the program handed the address (found on PATH); tests
    // substitute a harmless one. `showBoxes` false only logs alerts (no
    // display to show them on).
    explicit DesktopPlatformServices(std::string opener = "xdg-open", bool showBoxes = true);

    bool openURL(const std::string& url) override;
    void showMessageBox(const std::string& message, const std::string& title) override;
    void requestExit(int status) override;

    bool exitRequested() const { return exitRequested_.load(); }
    int exitStatus() const { return exitStatus_.load(); }

    // Reaps openers that have finished and reports each that failed (it
    // exited non-zero: no browser, no such file) with its address. Called
    // every frame; never blocks.
    void pollOpeners();
    // Waits for every opener still running and reports as above (at the
    // end of a run, and in tests).
    void waitForOpeners();
    // Openers that failed so far.
    int failedOpeners() const { return failed_; }

  private:
    struct Pending {
        pid_t pid;
        std::string url;
    };
    void reap(bool block);
    std::vector<Pending> pending_;
    int failed_ = 0;
    std::string opener_;
    bool showBoxes_;
    std::atomic<bool> exitRequested_{false};
    std::atomic<int> exitStatus_{0};
};

}  // namespace platform::sdl
