#pragma once
// Where the GDB server listens: "[HOST:]PORT", by default the loopback address and port 3333
// (OpenOCD's GDB port).
#include <cstdint>
#include <string>
#include <string_view>

namespace sim::debug {

struct ListenAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 3333;

    // HOST an IPv4 address or "localhost". Throws std::invalid_argument saying what is wrong.
    static ListenAddress parse(std::string_view text);
    std::uint32_t ipv4() const;  // host byte order
    bool loopback() const;       // 127.0.0.0/8: only this machine reaches it
};

}  // namespace sim::debug
