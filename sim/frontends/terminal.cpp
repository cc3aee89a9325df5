#include "sim/frontends/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <csignal>
#include <iterator>

#include "sim/frontends/fit_width.h"
#include "sim/frontends/stop_signals.h"

namespace sim::front {

namespace {

// A fatal signal skips every destructor, so its handler puts the terminal back itself and then
// hands the signal to what was there before (the default action, or a sanitizer's report).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousFatalActions[std::size(kFatalSignals)];
termios fatalRestoreModes{};
volatile std::sig_atomic_t fatalRestoresModes = 0;
volatile std::sig_atomic_t fatalClearsStatusLine = 0;
// Ends the scroll region and clears the bottom row (the cursor stops at the last row). Ending
// the region homes the cursor, so it is saved before and restored after.
constexpr char kFatalScreenReset[] = "\0337\033[r\033[999;1H\033[2K\0338\r\n";

void onFatalSignal(int signal, siginfo_t* info, void*) {
    if (fatalClearsStatusLine) {
        [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, kFatalScreenReset, sizeof kFatalScreenReset - 1);
    }
    if (fatalRestoresModes) tcsetattr(STDIN_FILENO, TCSANOW, &fatalRestoreModes);
    for (std::size_t n = 0; n < std::size(kFatalSignals); ++n)
        if (kFatalSignals[n] == signal) sigaction(signal, &previousFatalActions[n], nullptr);
    // A fault raised by an instruction comes again when the handler returns; a sent one must be
    // sent again.
    if (info->si_code <= 0) raise(signal);
}

void catchFatalSignals() {
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t n = 0; n < std::size(kFatalSignals); ++n)
        sigaction(kFatalSignals[n], &action, &previousFatalActions[n]);
}

void releaseFatalSignals() {
    for (std::size_t n = 0; n < std::size(kFatalSignals); ++n)
        sigaction(kFatalSignals[n], &previousFatalActions[n], nullptr);
}

void writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string scrollRegionAbove(int rows) { return "\033[1;" + std::to_string(rows - 1) + "r"; }

}  // namespace

bool quitSignalled() { return stopSignal() != 0; }

Terminal::Terminal() {
    catchFatalSignals();
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        termios raw = saved_;
        cfmakeraw(&raw);
        // Ctrl-C still ends the simulator; Ctrl-\ and Ctrl-Z go to the board like any other byte,
        // so that no key leaves the terminal raw behind a killed or stopped simulator.
        raw.c_lflag |= ISIG;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;
        fatalRestoreModes = saved_;
        fatalRestoresModes = 1;
        raw_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 1) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
        fatalClearsStatusLine = 1;
        // Scroll only the rows above the status line. The console goes on where the cursor is;
        // a cursor on the bottom row first scrolls the screen up one row to make way.
        writeAll("\n\033[A\0337" + scrollRegionAbove(rows_) + "\0338");
    }
}

Terminal::~Terminal() {
    // As at a fatal signal: ending the scroll region homes the cursor.
    if (rows_ > 1) writeAll("\0337\033[r\033[" + std::to_string(rows_) + ";1H\033[2K\0338\r\n");
    if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    fatalClearsStatusLine = 0;
    fatalRestoresModes = 0;
    releaseFatalSignals();
}

std::string Terminal::readAvailable(bool& closed) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (closed || poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP))) return {};
    char buffer[kReadLimit];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        closed = true;
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(n));
}

void Terminal::write(const std::string& text) { writeAll(text); }

void Terminal::followSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row <= 1) return;
    columns_ = size.ws_col;
    if (size.ws_row == rows_) return;
    // Move the status line to the new bottom row; the console text keeps its cursor.
    writeAll("\0337\033[" + std::to_string(rows_) + ";1H\033[2K" + scrollRegionAbove(size.ws_row) + "\0338");
    rows_ = size.ws_row;
}

void Terminal::status(const std::string& text) {
    if (rows_ <= 1) return;
    followSize();
    // Auto-wrap stays off while drawing as well, so that nothing on the last row can scroll.
    // A terminal that reports no width gets the whole text.
    const std::string shown = columns_ > 0 ? fitWidth(text, columns_) : text;
    writeAll("\0337\033[" + std::to_string(rows_) + ";1H\033[2K\033[?7l" + shown + "\033[0m\033[?7h\0338");
}

}  // namespace sim::front
