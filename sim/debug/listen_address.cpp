/*
 * Reads the listening address from text and converts it to a number. parse() starts from the
 * defaults and replaces the host only if there is a colon; parse() and ipv4() share parseIpv4(),
 * so they accept the same hosts.
 */
#include "sim/debug/listen_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <stdexcept>

namespace sim::debug {

namespace {

constexpr std::uint32_t kLoopbackNet = 127;
constexpr unsigned kNetShift = 24;

bool parseIpv4(const std::string& host, in_addr& address) {
    if (host == "localhost") return inet_pton(AF_INET, "127.0.0.1", &address) == 1;
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace

ListenAddress ListenAddress::parse(std::string_view text) {
    ListenAddress a;
    std::string_view port = text;
    // "3333" keeps the default host. ":3333" has an empty host, which is refused.
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        a.host = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
        in_addr ignored{};
        if (!parseIpv4(a.host, ignored))
            throw std::invalid_argument("expected an IPv4 address or localhost before the port");
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars() stops at the first character it cannot use, so "33x" is caught by comparing
    // end.
    if (port.empty() || error != std::errc{} || end != port.data() + port.size() || value > 65535)
        throw std::invalid_argument("expected a port number from 0 to 65535");
    a.port = static_cast<std::uint16_t>(value);
    return a;
}

std::uint32_t ListenAddress::ipv4() const {
    in_addr address{};
    parseIpv4(host, address);
    return ntohl(address.s_addr);
}

bool ListenAddress::loopback() const { return ipv4() >> kNetShift == kLoopbackNet; }

}  // namespace sim::debug
