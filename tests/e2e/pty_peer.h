#pragma once
// A program at the other end of one of boardsim's pseudo-terminals, as picocom or a serial tool
// would be, and the terminal's name as boardsim tells it on stderr.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace e2e {

// The name after `said` ("boardsim: console on ", "boardsim: UART1 on ") in boardsim's stderr;
// empty when it has not said it.
inline std::string ptyName(const std::string& text, const std::string& said = "boardsim: console on ") {
    const std::size_t at = text.find(said);
    if (at == std::string::npos) return "";
    const std::size_t start = at + said.size();
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

class PtyPeer {
public:
    explicit PtyPeer(const std::string& name) : fd_(open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~PtyPeer() {
        if (fd_ >= 0) close(fd_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool opened() const { return fd_ >= 0; }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until what it received holds `text`, for at most `timeout` of host time.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (received_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{fd_, POLLIN, 0};
            if (poll(&fd, 1, 10) > 0) {
                char buffer[256];
                const ssize_t n = read(fd_, buffer, sizeof buffer);
                if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return true;
    }
    const std::string& received() const { return received_; }

private:
    int fd_;
    std::string received_;
};

}  // namespace e2e
