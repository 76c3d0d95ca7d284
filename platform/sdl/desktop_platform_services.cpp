/*
 * Starts one child process for each accepted address and keeps its pid in a pending list until a
 * later reap collects the exit status, so true from openURL means only that the program was
 * started. Messages are logged whether or not a box is shown, and an exit request just sets two
 * atomics for the run loop to read.
 */
#include "platform/sdl/desktop_platform_services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "engine/base/log.h"
#include "platform/sdl/url_policy.h"

extern char** environ;

namespace platform::sdl {

DesktopPlatformServices::DesktopPlatformServices(std::string opener, bool showBoxes)
    : opener_(std::move(opener)), showBoxes_(showBoxes) {}

bool DesktopPlatformServices::openURL(const std::string& url) {
    if (auto reason = urlRefusalReason(url)) {
        engine::logWarning("openURL refused \"" + url + "\": " + *reason);
        return false;
    }
    // argv needs writable characters, hence the copies. The address stays one argument whatever
    // characters it holds.
    std::string program = opener_;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engine::logWarning("openURL: cannot run " + opener_ + ": " + std::strerror(rc));
        return false;
    }
    // The opener may linger while the browser starts: its outcome is
    // collected by pollOpeners, so no frame waits for it.
    pending_.push_back({pid, url});
    engine::logInfo("openURL: handed " + url + " to " + opener_);
    return true;
}

void DesktopPlatformServices::reap(bool block) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        int status = 0;
        const pid_t done = waitpid(it->pid, &status, block ? 0 : WNOHANG);
        // Zero comes only with WNOHANG, for a child still running. A blocking pass never gets
        // here, so it erases each entry and leaves the list empty.
        if (done == 0) {
            ++it;
            continue;
        }
        // No exit status could be had: the entry is dropped with a warning, but failed_ does not
        // count it.
        if (done < 0) {
            engine::logWarning("openURL: lost track of " + opener_ + " for " + it->url);
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failed_;
            const std::string how =
                WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                  : "was killed by signal " + std::to_string(WTERMSIG(status));
            engine::logWarning("openURL failed: " + opener_ + " " + how + " for " + it->url);
        }
        it = pending_.erase(it);
    }
}

void DesktopPlatformServices::pollOpeners() {
    reap(false);
}

void DesktopPlatformServices::waitForOpeners() {
    reap(true);
}

void DesktopPlatformServices::showMessageBox(const std::string& message, const std::string& title) {
    engine::logInfo("message box \"" + title + "\": " + message);
    if (!showBoxes_)
        return;
    // SDL allows this from any thread and before or without a window.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                                 nullptr) != 0) {
        engine::logWarning(std::string("message box could not be shown: ") + SDL_GetError());
    }
}

void DesktopPlatformServices::requestExit(int status) {
    // The status is stored before the flag, so a reader that sees the flag set also gets this
    // status.
    exitStatus_.store(status);
    exitRequested_.store(true);
}

}  // namespace platform::sdl
