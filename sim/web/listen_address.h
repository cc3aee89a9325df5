#pragma once
// Where the browser front end listens: "[HOST:]PORT" from the command line.
#include <boost/asio/ip/tcp.hpp>
#include <string_view>

namespace sim::web {

inline constexpr std::string_view kDefaultListen = "127.0.0.1:8080";

// "8080" (loopback), "127.0.0.1:8080", "localhost:8080", "0.0.0.0:8080", "[::1]:8080"; port 0
// picks a free port. Anything else throws std::invalid_argument with the reason.
boost::asio::ip::tcp::endpoint parseListenAddress(std::string_view text);

// "127.0.0.1:8080", "[::1]:8080".
std::string describe(const boost::asio::ip::tcp::endpoint& at);

}  // namespace sim::web
