#pragma once
// The user's terminal while it serves as the board's console: raw input, and a status line (with
// the pictures of devices above it) kept at the bottom of the screen below a scroll region. Everything is put back when
// the object goes, and also when the process dies of a fatal signal while it exists.
#include <termios.h>
#include <cstddef>
#include <string>
#include <vector>

namespace sim::front {

class Terminal {
public:
    // Raw mode only when stdin is a terminal; the status line only when stdout is one.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool rawInput() const { return raw_; }
    bool hasStatusLine() const { return rows_ > 1; }

    // Bytes typed since the last call, at most kReadLimit, without waiting (an input that never
    // ends, such as /dev/zero, is read a piece at a time); sets `closed` at end of input.
    static constexpr std::size_t kReadLimit = 4096;
    std::string readAvailable(bool& closed);
    void write(const std::string& text);
    // Draws `text` (printable ASCII and SGR colour sequences) on the status line, wrapped at the
    // terminal's width onto as many as kMostStatusRows rows (at most half the screen); follows
    // changes of the terminal's size.
    static constexpr int kMostStatusRows = 4;
    void status(const std::string& text);
    // Rows of UTF-8 text (a device's picture) to draw just above the status line from the next
    // status() on, cut at the terminal's width, while the console keeps kLeastConsoleRows rows
    // above them; empty: none.
    static constexpr int kLeastConsoleRows = 5;
    void picture(std::vector<std::string> rows) { picture_ = std::move(rows); }

private:
    void followSize();
    // The status line takes `statusRows` rows at the bottom from now on.
    void resizeStatus(int statusRows);

    bool raw_ = false;
    int rows_ = 0;
    int statusRows_ = 0;
    int columns_ = 0;
    std::vector<std::string> picture_;
    termios saved_{};
};

// A quit signal came (stop_signals.h): the interactive loop ends cleanly.
bool quitSignalled();

}  // namespace sim::front
