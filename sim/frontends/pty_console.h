#pragma once
// A serial line of the board (the console, or another UART's terminal) on a pseudo-terminal, as a
// real board's USB serial port appears: any terminal program (picocom, screen) or tool opens the
// name it has and talks to the firmware.
#include <cstddef>
#include <string>

namespace sim::front {

class PtyConsole {
public:
    // Opens a new pseudo-terminal in raw mode for `what` ("the console", "UART1"); throws
    // std::runtime_error with the reason.
    explicit PtyConsole(const std::string& what = "the console");
    ~PtyConsole();
    PtyConsole(const PtyConsole&) = delete;
    PtyConsole& operator=(const PtyConsole&) = delete;

    // The device to open, e.g. /dev/pts/3.
    const std::string& name() const { return name_; }
    // Bytes written by whoever has the terminal open, at most kReadLimit, without waiting.
    static constexpr std::size_t kReadLimit = 4096;
    std::string read();
    // Never waits: what does not fit while nobody reads is lost, as on a line nobody listens to.
    void write(const std::string& bytes);

private:
    int master_ = -1;
    int peer_ = -1;  // kept open, so that the terminal stays usable while no client has it open
    std::string name_;
};

}  // namespace sim::front
