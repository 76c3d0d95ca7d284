// Before SDL opens the window: does the X display named in DISPLAY answer?
// Xlib waits for a display's first words with no time limit, so a server
// (or anything else) that takes the connection and never replies would
// hold the game at its start for ever. The probe opens a connection of its
// own, asks for the X connection setup and waits a bounded time for any
// reply at all; it never takes part in the session SDL opens afterwards.
//
// And the signals that end a run: SIGINT and SIGTERM end the game at any
// moment. Until the frame loop runs they keep their default action (the
// game has nothing to save yet); while it runs they ask the loop to end,
// so the settings are flushed first.
#pragma once

#include <chrono>
#include <csignal>
#include <string>

namespace platform::sdl {

enum class DisplayAnswer {
    Answered,    // it replied (even to refuse us): SDL may go ahead
    Silent,      // it took the connection, or let it hang, and said nothing in time
    Unreachable  // nothing to probe here (no such socket, refused, a form we do not
                 // parse): SDL finds that out at once and says so itself
};

// `display` as in DISPLAY: ":0", ":0.1", "unix:0", "localhost:10.0",
// "127.0.0.1:97", "tcp/host:3", "[::1]:2".
DisplayAnswer probeXDisplay(const std::string& display, std::chrono::milliseconds timeout);

// While one lives, SIGINT and SIGTERM set a flag instead of ending the
// process; the previous handlers come back when it goes.
class QuitOnSignal {
  public:
    QuitOnSignal();
    ~QuitOnSignal();
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;
    // A signal has asked the run to end (since this was made).
    static bool requested();

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace platform::sdl
