/*
 * Identifies a GPIO pin by port letter and number, and converts that pair to and from a flat index
 * and a short text. The index runs port by port: PB6 is 1 * 8 + 6 = 14, and fromIndex(14) gives
 * PB6 back.
 */
#pragma once
// A pin of the chip's GPIO ports by its name: PA0 to PF7.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct PinId {
    static constexpr unsigned kPorts = 6;  // A..F
    static constexpr unsigned kPinsPerPort = 8;
    static constexpr unsigned kCount = kPorts * kPinsPerPort;

    char port;         // 'A'..'F'
    std::uint8_t pin;  // 0..7

    constexpr unsigned portIndex() const { return static_cast<unsigned>(port - 'A'); }
    constexpr unsigned index() const { return portIndex() * kPinsPerPort + pin; }  // 0..47
    // Expects an index below kCount; nothing checks it, and 48 would give port 'G'.
    static constexpr PinId fromIndex(unsigned index) {
        return {static_cast<char>('A' + index / kPinsPerPort), static_cast<std::uint8_t>(index % kPinsPerPort)};
    }
    std::string name() const { return {'P', port, static_cast<char>('0' + pin)}; }
    constexpr bool operator==(const PinId&) const = default;

    // "PB0" or "pb0"; nullopt for anything else.
    static std::optional<PinId> parse(std::string_view text);
};

inline std::optional<PinId> PinId::parse(std::string_view text) {
    if (text.size() != 3 || (text[0] != 'P' && text[0] != 'p')) return std::nullopt;
    // Lower case is folded before the range check, so "pc4" gives PC4, while "PG0" is turned down
    // for its port and "PA8" for its pin.
    const char port = static_cast<char>(text[1] >= 'a' ? text[1] - 'a' + 'A' : text[1]);
    if (port < 'A' || port >= static_cast<char>('A' + kPorts) || text[2] < '0' || text[2] > '7') return std::nullopt;
    return PinId{port, static_cast<std::uint8_t>(text[2] - '0')};
}

}  // namespace sim
