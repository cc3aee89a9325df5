// "[HOST:]PORT": the host before the last colon, the port a number from 0 to 65535.
#include "sim/input/host_port.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace sim {
namespace {

// Runs a table of texts through parseHostPort and compares host and port separately, so a text may
// yield a host without a port, as "localhost:" does.
TEST(HostPort, HostBeforeTheLastColonAndAPortNumber) {
    const struct {
        const char* text;
        // No host and an empty host differ: "3333" gives nullopt, ":80" gives "".
        std::optional<std::string_view> host;
        // nullopt means no valid port; 65536 is refused, not wrapped to 0.
        std::optional<std::uint16_t> port;
    } cases[] = {
        {"3333", std::nullopt, 3333},
        {"0", std::nullopt, 0},
        {"65535", std::nullopt, 65535},
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {"[::1]:8080", "[::1]", 8080},
        {"::1:8080", "::1", 8080},
        {":80", "", 80},
        {"", std::nullopt, std::nullopt},
        {"65536", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"8080x", std::nullopt, std::nullopt},
        {"localhost:", "localhost", std::nullopt},
        {"http", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const HostPort parsed = parseHostPort(c.text);
        EXPECT_EQ(parsed.host, c.host) << c.text;
        EXPECT_EQ(parsed.port, c.port) << c.text;
    }
}

}  // namespace
}  // namespace sim
