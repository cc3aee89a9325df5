/*
 * Turns the command line's listen address into an endpoint without any name lookup, and prints an
 * endpoint in the form a URL takes.
 */
#include "sim/web/listen_address.h"

#include <stdexcept>
#include <string>

#include "sim/input/host_port.h"

namespace sim::web {

namespace ip = boost::asio::ip;

ip::tcp::endpoint parseListenAddress(std::string_view text) {
    const HostPort parsed = parseHostPort(text);
    if (!parsed.port)
        throw std::invalid_argument("expected [HOST:]PORT with a port of 0 to 65535, e.g. 8080 or 127.0.0.1:8080");
    std::string_view host = parsed.host.value_or("127.0.0.1");
    // make_address takes only literals, so the one accepted name is replaced first.
    if (host == "localhost") host = "127.0.0.1";
    // An IPv6 literal loses its brackets before it is parsed: "[::1]" becomes "::1".
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    boost::system::error_code bad;
    const ip::address address = ip::make_address(std::string(host), bad);
    if (bad) throw std::invalid_argument("expected an IP address or localhost as HOST, e.g. 127.0.0.1 or 0.0.0.0");
    return {address, *parsed.port};
}

std::string describe(const ip::tcp::endpoint& at) {
    const std::string address = at.address().to_string();
    // Brackets keep an IPv6 address's colons apart from the one before the port.
    return (at.address().is_v6() ? "[" + address + "]" : address) + ":" + std::to_string(at.port());
}

}  // namespace sim::web
