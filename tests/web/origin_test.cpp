/*
 * Checks which pages may connect, judged from the listen address, the port and the request's
 * Origin and Host headers, and how the text of a listen address becomes a host and a port. Both
 * tests are plain tables without a running server.
 */
#include "sim/web/origin.h"

#include <gtest/gtest.h>

#include "sim/web/listen_address.h"

namespace sim::web {
namespace {

TEST(OriginPolicy, OnlyPagesOfThisServer) {
    struct Case {
        const char* listen;
        const char* origin;
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", "http://127.0.0.1:8080", "127.0.0.1:8080", true},
        {"127.0.0.1", "http://localhost:8080", "localhost:8080", true},
        {"127.0.0.1", "http://[::1]:8080", "[::1]:8080", true},
        {"127.0.0.1", "http://127.0.0.1:8081", "127.0.0.1:8081", false},        // another port
        {"127.0.0.1", "http://evil.example:8080", "evil.example:8080", false},  // a name rebound to us
        {"127.0.0.1", "http://evil.example", "127.0.0.1:8080", false},          // a page from elsewhere
        {"127.0.0.1", "https://127.0.0.1:8080", "127.0.0.1:8080", false},
        {"127.0.0.1", "", "127.0.0.1:8080", false},
        {"127.0.0.1", "null", "127.0.0.1:8080", false},
        {"127.0.0.1", "http://127.0.0.1:8080", "127.0.0.1", false},
        {"127.0.0.1", "http://192.168.1.5:8080", "192.168.1.5:8080", false},
        {"0.0.0.0", "http://192.168.1.5:8080", "192.168.1.5:8080", true},
        {"0.0.0.0", "http://localhost:8080", "localhost:8080", true},
        {"0.0.0.0", "http://evil.example:8080", "evil.example:8080", false},
        {"192.168.1.5", "http://192.168.1.5:8080", "192.168.1.5:8080", true},
        {"192.168.1.5", "http://127.0.0.1:8080", "127.0.0.1:8080", false},
        {"::1", "http://[::1]:8080", "[::1]:8080", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OriginPolicy(c.listen, 8080).allows(c.origin, c.host), c.allowed)
            << c.listen << " " << c.origin << " " << c.host;
}

TEST(ListenAddress, HostAndPort) {
    // A bare port means loopback, and port 0 is accepted. In ::1:8080 the last colon separates the
    // port, and the description puts the brackets back.
    const std::pair<const char*, const char*> cases[] = {
        {"8080", "127.0.0.1:8080"},       {"0", "127.0.0.1:0"},         {"localhost:9000", "127.0.0.1:9000"},
        {"0.0.0.0:8080", "0.0.0.0:8080"}, {"[::1]:8080", "[::1]:8080"}, {"::1:8080", "[::1]:8080"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(describe(parseListenAddress(text)), expected) << text;
    // 65536 is one above the highest port, and a host name other than localhost is refused.
    for (const char* bad : {"", "http", "65536", "-1", "8080x", "example.com:80", "1.2.3:80", ":"})
        EXPECT_THROW(parseListenAddress(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace sim::web
