/*
 * Decides whether a WebSocket upgrade comes from a page of this server, by comparing the request's
 * Origin and Host with the names and port collected at construction.
 */
#include "sim/web/origin.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <optional>

namespace sim::web {

namespace {

namespace ip = boost::asio::ip;

std::string hostName(const ip::address& address) {
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

// The address a Host name spells, brackets around IPv6 removed; nullopt for a name.
std::optional<ip::address> literal(std::string_view name) {
    // make_address takes IPv6 without brackets, while a Host header has them.
    if (name.starts_with('[') && name.ends_with(']')) name = name.substr(1, name.size() - 2);
    boost::system::error_code error;
    const ip::address address = ip::make_address(std::string(name), error);
    if (error) return std::nullopt;
    return address;
}

}  // namespace

OriginPolicy::OriginPolicy(std::string_view listenAddress, unsigned short port) : port_(std::to_string(port)) {
    // Throws when listenAddress is not an IP literal, so a host name can't be passed here.
    const ip::address bound = ip::make_address(std::string(listenAddress));
    names_.push_back(hostName(bound));
    anyAddress_ = bound.is_unspecified();
    if (bound.is_loopback() || anyAddress_) names_.insert(names_.end(), {"localhost", "127.0.0.1", "[::1]"});
}

bool OriginPolicy::allows(std::string_view origin, std::string_view host) const {
    constexpr std::string_view kScheme = "http://";
    // An empty origin, as from a request without that header, fails here.
    if (!origin.starts_with(kScheme) || origin.substr(kScheme.size()) != host) return false;
    const std::size_t colon = host.rfind(':');
    if (colon == std::string_view::npos || host.substr(colon + 1) != port_) return false;
    const std::string_view name = host.substr(0, colon);
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return true;
    return anyAddress_ && literal(name).has_value();
}

}  // namespace sim::web
