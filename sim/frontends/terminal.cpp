#include "frontends/terminal.h"

#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sim::front {

namespace {

volatile std::sig_atomic_t quitFlag = 0;

void onQuitSignal(int) { quitFlag = 1; }

void writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool quitSignalled() { return quitFlag != 0; }

Terminal::Terminal() {
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        termios raw = saved_;
        cfmakeraw(&raw);
        raw.c_lflag |= ISIG;  // Ctrl-C still ends the simulator; output stays raw, bytes pass as sent
        raw_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 1) {
        rows_ = size.ws_row;
        // Scroll only the rows above the status line, and start at the bottom of that region.
        writeAll("\033[1;" + std::to_string(rows_ - 1) + "r\033[" + std::to_string(rows_ - 1) + ";1H");
    }
}

Terminal::~Terminal() {
    if (rows_ > 1) writeAll("\0337\033[" + std::to_string(rows_) + ";1H\033[2K\0338\033[r\r\n");
    if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

std::string Terminal::readAvailable(bool& closed) {
    std::string bytes;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    while (!closed && poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP))) {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            closed = true;
        else
            bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void Terminal::write(const std::string& text) { writeAll(text); }

void Terminal::status(const std::string& text) {
    if (rows_ <= 1) return;
    // Auto-wrap is off while drawing, so a line wider than the terminal is cut, not wrapped.
    writeAll("\0337\033[" + std::to_string(rows_) + ";1H\033[2K\033[?7l" + text + "\033[0m\033[?7h\0338");
}

}  // namespace sim::front
