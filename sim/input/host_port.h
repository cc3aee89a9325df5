#pragma once
// "[HOST:]PORT" as a user gives an address to listen on: the host is what comes before the last
// colon (none without one), the port a number from 0 to 65535 (0: any free port). What a host may
// be, and what to say about a bad one, is the caller's.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

struct HostPort {
    std::optional<std::string_view> host;  // a view into the text parsed
    std::optional<std::uint16_t> port;     // nullopt: not a port number
};

HostPort parseHostPort(std::string_view text);

}  // namespace sim
