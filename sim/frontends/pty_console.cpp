/*
 * Opens a pseudo-terminal pair in raw mode and carries the bytes of one serial line through its
 * master side, with reads and writes that return at once whether or not a client is there.
 */
#include "sim/frontends/pty_console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sim::front {

namespace {

std::runtime_error failure(const std::string& line, const char* what) {
    return std::runtime_error("cannot open a pseudo-terminal for " + line + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

PtyConsole::PtyConsole(const std::string& what) {
    // O_NOCTTY keeps the terminal from becoming the simulator's controlling one, and O_NONBLOCK is
    // what keeps read and write from waiting.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) throw failure(what, "posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        throw failure(what, "grantpt");
    }
    name_ = ::ptsname(master_);
    peer_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes{};
    if (peer_ < 0 || ::tcgetattr(peer_, &modes) != 0) {
        ::close(master_);
        if (peer_ >= 0) ::close(peer_);
        throw failure(what, name_.c_str());
    }
    // Bytes pass as they are, both ways, as on a serial line: no echo, no line editing.
    ::cfmakeraw(&modes);
    ::tcsetattr(peer_, TCSANOW, &modes);
}

PtyConsole::~PtyConsole() {
    ::close(peer_);
    ::close(master_);
}

std::string PtyConsole::read() {
    char buffer[kReadLimit];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    // Nothing to read and a failed read look the same to the caller: an empty string.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void PtyConsole::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        // A short write goes round again for the rest; a full buffer ends the loop.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace sim::front
