/*
 * Turns a descriptor into a stream of byte chunks. The constructor picks or opens the descriptor
 * and classifies it once; each read then polls it and takes at most 4096 bytes, so a chunk can end
 * anywhere, even inside a line.
 */
#include "tools/thermal-view/source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace thermal_view {

namespace {

// Reads errno, so call it right after the failing system call, before another can overwrite it.
std::runtime_error failure(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// The console's line: 115200 8N1, no flow control, bytes passed as they come.
void setSerialLine(int fd, const std::string& path) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) throw failure("cannot read the line settings of", path);
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a missing carrier does not matter.
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // A read returns once one byte is there; the time limit comes from poll instead.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, B115200) != 0 || cfsetospeed(&t, B115200) != 0 || tcsetattr(fd, TCSANOW, &t) != 0)
        throw failure("cannot set 115200 8N1 on", path);
}

}  // namespace

Source::Source(const std::string& path) : path_(path == "-" ? "standard input" : path) {
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY);
        if (fd_ < 0) throw failure("cannot open", path);
        owned_ = true;
    }
    live_ = isatty(fd_);
    struct stat info {};
    paced_ = live_ || (fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode));
    // A terminal on standard input keeps its settings, as it was not opened here.
    if (owned_ && live_) setSerialLine(fd_, path_);
}

Source::~Source() {
    if (owned_) ::close(fd_);
}

std::optional<std::string> Source::read(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) throw failure("cannot wait for", path_);
    // Timeout (0) and interrupted wait (-1) both give "", which callers must not take for the end.
    if (ready <= 0) return std::string{};
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return std::string{};
        // A pseudo-terminal whose other side closed reads EIO: that is its end.
        if (errno == EIO) return std::nullopt;
        throw failure("cannot read", path_);
    }
    // Ready yet zero bytes means end of file or a closed writer.
    if (n == 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace thermal_view
