/*
 * Finds out whether an X display replies within a time limit, and turns SIGINT and SIGTERM into a
 * flag that can be polled. A display name is split into host and number, which picks the local
 * sockets or TCP. Both routes try one address after another: connect without blocking, send the
 * setup request, wait for a byte. The socket waits count down to one deadline fixed at the start,
 * so an address tried later gets only the time left over. The signal half is separate and shares
 * nothing with the probe but this namespace.
 */
#include "platform/sdl/display_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;

struct DisplayName {
    std::string protocol;  // "", "unix", "tcp", "inet", "inet6"
    std::string host;      // "" for the local socket
    int number = 0;
};

// Splits a display name, giving nullopt for forms it does not take. "tcp/host:3" gives protocol
// "tcp", host "host", number 3; ":0.1" gives an empty host and number 0.
std::optional<DisplayName> parseDisplay(const std::string& display) {
    DisplayName d;
    std::string rest = display;
    if (const auto slash = rest.find('/'); slash != std::string::npos && rest[0] != '/') {
        d.protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    // The last colon is the one before the number, since an IPv6 host has colons of its own:
    // "[::1]:2" splits into "[::1]" and "2", and the brackets come off below.
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || rest.empty() || rest[0] == '/')
        return std::nullopt;  // a socket path (launchd): not ours to guess at
    d.host = rest.substr(0, colon);
    if (!d.host.empty() && d.host.back() == ':')
        return std::nullopt;  // DECnet
    if (d.host.size() > 2 && d.host.front() == '[' && d.host.back() == ']')
        d.host = d.host.substr(1, d.host.size() - 2);
    std::string number = rest.substr(colon + 1);
    // Drops the screen, as in "10.0"; with no dot, find gives npos and the whole text stays.
    number = number.substr(0, number.find('.'));
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d.number);
    // The whole text must be digits, so "1x" fails although from_chars reads the 1. The upper
    // bound keeps the TCP port in range: 6000 + 59535 = 65535.
    if (ec != std::errc() || end != number.data() + number.size() || number.empty() ||
        d.number < 0 || d.number > 59535)
        return std::nullopt;
    if (d.host == "unix") {
        d.protocol = "unix";
        d.host.clear();
    }
    return d;
}

// Never negative, because poll takes a negative timeout as no time limit at all.
int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on fd until the deadline; false on timeout.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    // An interrupted poll goes round again with the time left worked out afresh, so repeated
    // signals cannot stretch the wait.
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        // This includes errors and hang-ups, which poll reports unasked; true means there is
        // something to find out, not that the socket is usable.
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true;  // let the next call find out what is wrong
    }
}

enum class Connect { Connected, Refused, Silent };

Connect connectWithin(int fd, const sockaddr* addr, socklen_t len, Clock::time_point deadline) {
    if (::connect(fd, addr, len) == 0)
        return Connect::Connected;
    // A non-blocking connect normally reports EINPROGRESS and carries on by itself; other errors
    // outside this list are final.
    if (errno != EINPROGRESS && errno != EAGAIN && errno != EINTR)
        return Connect::Refused;
    if (!waitFor(fd, POLLOUT, deadline))
        return Connect::Silent;
    // Becoming writable only says that the attempt is over. SO_ERROR holds how it ended, for
    // example ECONNREFUSED.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return Connect::Refused;
    return Connect::Connected;
}

// Sends the connection setup (no authorisation: any reply will do, a
// refusal too) and waits for the first byte of the answer, or the end.
DisplayAnswer askForSetup(int fd, Clock::time_point deadline) {
    // Byte order 'l' (least significant first), protocol 11.0, no
    // authorisation name or data.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t sent = 0;
    while (sent < sizeof setup) {
        // send may take only part of the request, hence the offset. Without MSG_NOSIGNAL, a peer
        // that has closed would raise SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(fd, setup + sent, sizeof setup - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return DisplayAnswer::Silent;
        } else {
            return DisplayAnswer::Answered;  // it hung up on us: SDL will hear the same
        }
    }
    // End of stream also counts as readable, so a server that closes without a word is Answered.
    // The reply itself is not read.
    return waitFor(fd, POLLIN, deadline) ? DisplayAnswer::Answered : DisplayAnswer::Silent;
}

// Owns one descriptor and closes it on every way out of probeAt. Copying is off because two owners
// would close the same number twice.
class Socket {
  public:
    explicit Socket(int family)
        : fd_(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

DisplayAnswer probeAt(int family, const sockaddr* addr, socklen_t len, Clock::time_point deadline) {
    Socket s(family);
    if (s.fd() < 0)
        return DisplayAnswer::Unreachable;
    switch (connectWithin(s.fd(), addr, len, deadline)) {
        case Connect::Refused:
            return DisplayAnswer::Unreachable;
        case Connect::Silent:
            return DisplayAnswer::Silent;
        case Connect::Connected:
            break;
    }
    return askForSetup(s.fd(), deadline);
}

DisplayAnswer probeLocal(int number, Clock::time_point deadline) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // As Xlib does on Linux: the abstract socket first, then the file.
    for (const bool abstract : {true, false}) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte, which addr{} has already put there; the path
        // is copied in behind it.
        const std::size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof addr.sun_path)
            return DisplayAnswer::Unreachable;
        std::memcpy(addr.sun_path + offset, path.data(), path.size());
        // The abstract name is counted exactly, as trailing zeros would be part of it, while the
        // file path includes its terminator. For display 0 the path has 17 characters, so past the
        // sun_path offset the lengths are 1 + 17 and 17 + 1.
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                path.size() + (abstract ? 0 : 1));
        const DisplayAnswer a =
            probeAt(AF_UNIX, reinterpret_cast<const sockaddr*>(&addr), len, deadline);
        // Only Unreachable moves on to the file socket. Silent ends the search too, as the
        // deadline has been used up.
        if (a != DisplayAnswer::Unreachable)
            return a;
    }
    return DisplayAnswer::Unreachable;
}

DisplayAnswer probeTcp(const std::string& host, int number, Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // X display n listens on TCP port 6000 + n, so "localhost:10.0" is tried on port 6010.
    const std::string port = std::to_string(6000 + number);
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return DisplayAnswer::Unreachable;
    DisplayAnswer answer = DisplayAnswer::Unreachable;
    // A host can resolve to several addresses, IPv4 and IPv6 alike since the hints leave the
    // family open. The first that answers or stays silent settles the result.
    for (const addrinfo* a = found; a && answer == DisplayAnswer::Unreachable; a = a->ai_next)
        answer = probeAt(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
    ::freeaddrinfo(found);
    return answer;
}

// Written from a signal handler, which may interrupt the program anywhere, so it is an atomic and
// the handler does nothing beyond the store.
std::atomic<bool> gQuitRequested{false};

extern "C" void onQuitSignal(int) {
    gQuitRequested.store(true);
}

}  // namespace

DisplayAnswer probeXDisplay(const std::string& display, std::chrono::milliseconds timeout) {
    const auto name = parseDisplay(display);
    if (!name)
        return DisplayAnswer::Unreachable;
    const auto deadline = Clock::now() + timeout;
    if (name->host.empty() || name->protocol == "unix")
        return probeLocal(name->number, deadline);
    return probeTcp(name->host, name->number, deadline);
}

QuitOnSignal::QuitOnSignal() {
    // Cleared before the handlers go in: a request left from an earlier run must not end this one,
    // and clearing afterwards could lose a signal that had just arrived.
    gQuitRequested.store(false);
    struct sigaction quit {};
    quit.sa_handler = onQuitSignal;
    sigemptyset(&quit.sa_mask);
    // Lets interrupted system calls that can be restarted resume instead of failing with EINTR.
    // poll is not one of them, so its callers still need a retry.
    quit.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &quit, &oldInt_);
    ::sigaction(SIGTERM, &quit, &oldTerm_);
}

// Puts back what the constructor saved, so overlapping instances must go in reverse order of
// creation. The flag keeps its value.
QuitOnSignal::~QuitOnSignal() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
}

// Reading does not clear the flag: once set, it stays true until the next QuitOnSignal is made.
bool QuitOnSignal::requested() {
    return gQuitRequested.load();
}

}  // namespace platform::sdl
