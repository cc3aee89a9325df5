#pragma once
// Which pages may open the simulator's WebSocket: only one this server served. A browser names
// the page's origin in every upgrade request, so a page from elsewhere (or a name rebound to this
// machine's address) is refused before it can press a switch.
#include <string>
#include <string_view>
#include <vector>

namespace sim::web {

class OriginPolicy {
public:
    // `listenAddress`: the address the server is bound to ("127.0.0.1", "0.0.0.0", "::1").
    OriginPolicy(std::string_view listenAddress, unsigned short port);

    // True when `origin` is "http://" followed by `host` (the request's Host header) and that host
    // is this server: its port, and a loopback name on a loopback server, the bound address, or
    // (when bound to every address) any address literal.
    bool allows(std::string_view origin, std::string_view host) const;

private:
    std::vector<std::string> names_;  // host names as a Host header gives them, IPv6 in brackets
    bool anyAddress_ = false;
    std::string port_;
};

}  // namespace sim::web
