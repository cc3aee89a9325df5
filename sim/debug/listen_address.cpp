/*
 * Reads the listen address from text and converts it to a number for the loopback test. parse
 * checks the host with the same parseIpv4 that ipv4 uses later, so a host accepted here converts
 * again there.
 */
#include "sim/debug/listen_address.h"

#include <arpa/inet.h>

#include <stdexcept>

#include "sim/input/host_port.h"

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
    const HostPort parsed = parseHostPort(text);
    // Without a host the default from the struct stays; "localhost" is kept as written.
    if (parsed.host) {
        a.host = std::string(*parsed.host);
        in_addr ignored{};
        if (!parseIpv4(a.host, ignored))
            throw std::invalid_argument("expected an IPv4 address or localhost before the port");
    }
    if (!parsed.port) throw std::invalid_argument("expected a port number from 0 to 65535");
    a.port = *parsed.port;
    return a;
}

std::uint32_t ListenAddress::ipv4() const {
    in_addr address{};
    parseIpv4(host, address);
    return ntohl(address.s_addr);
}

bool ListenAddress::loopback() const { return ipv4() >> kNetShift == kLoopbackNet; }

}  // namespace sim::debug
