/*
 * Splits the text at its last colon and takes the port only if the digits fill the rest and fit 16
 * bits.
 */
#include "sim/input/host_port.h"

#include <charconv>
#include <limits>

namespace sim {

HostPort parseHostPort(std::string_view text) {
    HostPort parsed;
    std::string_view port = text;
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        // ":80" gives an empty host, not an absent one; "::1:80" gives "::1".
        parsed.host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (!port.empty() && error == std::errc{} && end == port.data() + port.size() &&
        value <= std::numeric_limits<std::uint16_t>::max())
        parsed.port = static_cast<std::uint16_t>(value);
    return parsed;
}

}  // namespace sim
