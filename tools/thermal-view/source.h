#pragma once
// Where the console stream comes from: standard input ("-"), a file, a pipe or FIFO, or a serial
// device such as /dev/ttyACM0 or the pseudo-terminal of `boardsim --serial pty`, which is set to
// 115200 baud, 8 data bits, no parity, one stop bit, raw. A serial device (a terminal) is live:
// the board runs whether anyone listens or not, so it may be joined in the middle of a frame, and
// its pauses, which follow the board's own pace, mark frame boundaries. Anything else is read as
// a print-out from reset, whatever pace it comes at.
#include <chrono>
#include <optional>
#include <string>

namespace thermal_view {

class Source {
public:
    // Throws std::runtime_error naming the path and the system's reason.
    explicit Source(const std::string& path);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    bool live() const { return live_; }
    // Frames arrive as they are made (a pipe, a FIFO, a serial device), not read from a saved
    // file: their frame rate means something.
    bool paced() const { return paced_; }
    // What arrives within `wait`: some bytes, "" when nothing came, nullopt at the end of the
    // stream. Throws std::runtime_error on a read error.
    std::optional<std::string> read(std::chrono::milliseconds wait);

private:
    int fd_ = -1;
    bool owned_ = false;
    bool live_ = false;
    bool paced_ = false;
    std::string path_;
};

}  // namespace thermal_view
