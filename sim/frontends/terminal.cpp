#include "sim/frontends/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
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
volatile std::sig_atomic_t fatalClearsStatusRows = 0;  // the rows the status line takes
// Ends the scroll region and clears the bottom rows (the cursor stops at the last row). Ending
// the region homes the cursor, so it is saved before and restored after.
constexpr char kFatalScreenReset[] = "\0337\033[r\033[999;1H";
constexpr char kFatalClearRowAbove[] = "\033[2K\033[A";
constexpr char kFatalScreenDone[] = "\0338\r\n";

void writeSignalSafe(const char* text, std::size_t size) {
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text, size);
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    if (fatalClearsStatusRows > 0) {
        writeSignalSafe(kFatalScreenReset, sizeof kFatalScreenReset - 1);
        for (int row = 0; row < fatalClearsStatusRows; ++row)
            writeSignalSafe(kFatalClearRowAbove, sizeof kFatalClearRowAbove - 1);
        writeSignalSafe(kFatalScreenDone, sizeof kFatalScreenDone - 1);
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

// The console scrolls in the rows above the status line's `statusRows`.
std::string scrollRegionAbove(int rows, int statusRows) { return "\033[1;" + std::to_string(rows - statusRows) + "r"; }
std::string moveTo(int row) { return "\033[" + std::to_string(row) + ";1H"; }
constexpr char kClearRow[] = "\033[2K";

}  // namespace

bool quitSignalled() { return stopSignal() != 0; }

Terminal::Terminal() {
    catchFatalSignals();
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        termios raw = saved_;
        cfmakeraw(&raw);
        // The terminal may be shared with another program that writes to it, as in
        // `boardsim ... | thermal-view`: while boardsim does not write there itself, the output
        // keeps its line-feed handling.
        if (!isatty(STDOUT_FILENO)) raw.c_oflag = saved_.c_oflag;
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
        statusRows_ = 1;
        fatalClearsStatusRows = statusRows_;
        // Scroll only the rows above the status line. The console goes on where the cursor is;
        // a cursor on the bottom row first scrolls the screen up one row to make way.
        writeAll("\n\033[A\0337" + scrollRegionAbove(rows_, statusRows_) + "\0338");
    }
}

Terminal::~Terminal() {
    // As at a fatal signal: ending the scroll region homes the cursor.
    if (rows_ > 1) {
        std::string reset = "\0337\033[r";
        for (int row = rows_ - statusRows_ + 1; row <= rows_; ++row) reset += moveTo(row) + kClearRow;
        writeAll(reset + "\0338\r\n");
    }
    if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    fatalClearsStatusRows = 0;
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
    // Move the status line to the new bottom rows; the console text keeps its cursor.
    std::string move = "\0337";
    for (int row = rows_ - statusRows_ + 1; row <= rows_; ++row) move += moveTo(row) + kClearRow;
    rows_ = size.ws_row;
    statusRows_ = std::min(statusRows_, rows_ - 1);
    writeAll(move + scrollRegionAbove(rows_, statusRows_) + "\0338");
}

void Terminal::resizeStatus(int statusRows) {
    if (statusRows == statusRows_) return;
    std::string change = "\0337";
    if (statusRows > statusRows_) {
        // The console's rows scroll up to make way, and its cursor with them.
        const int grow = statusRows - statusRows_;
        change += moveTo(rows_ - statusRows_) + std::string(static_cast<std::size_t>(grow), '\n');
        change += scrollRegionAbove(rows_, statusRows) + "\0338\033[" + std::to_string(grow) + "A";
    } else {
        // The rows given back to the console are blank.
        for (int row = rows_ - statusRows_ + 1; row <= rows_ - statusRows; ++row) change += moveTo(row) + kClearRow;
        change += scrollRegionAbove(rows_, statusRows) + "\0338";
    }
    writeAll(change);
    statusRows_ = statusRows;
    fatalClearsStatusRows = statusRows_;
}

void Terminal::status(const std::string& text) {
    if (rows_ <= 1) return;
    followSize();
    // A text longer than the terminal is wide takes more rows, as many as leave the console
    // some. A terminal that reports no width gets the whole text on one row.
    const int most = std::clamp(rows_ / 2, 1, kMostStatusRows);
    std::vector<std::string> lines;
    if (!picture_.empty() && static_cast<int>(picture_.size()) + most + kLeastConsoleRows <= rows_)
        for (const std::string& row : picture_) lines.push_back(columns_ > 0 ? fitWidth(row, columns_) : row);
    const std::vector<std::string> wrapped =
        columns_ > 0 ? wrapWidth(text, columns_, most) : std::vector<std::string>{text};
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    resizeStatus(static_cast<int>(lines.size()));
    // Auto-wrap stays off while drawing as well, so that nothing on the last row can scroll.
    std::string draw = "\0337\033[?7l";
    int row = rows_ - statusRows_ + 1;
    for (const std::string& line : lines) draw += moveTo(row++) + kClearRow + line + "\033[0m";
    writeAll(draw + "\033[?7h\0338");
}

}  // namespace sim::front
