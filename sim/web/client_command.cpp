#include "sim/web/client_command.h"

#include <charconv>
#include <cmath>

namespace sim::web {

namespace {

constexpr std::size_t kLongestKey = 1;  // the keypad's labels are single characters

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::optional<ClientCommand> boardInput(bool press, const std::vector<std::string_view>& w) {
    if (w.size() == 2 && (w[1] == "SW1" || w[1] == "SW2")) return SwitchCommand{press, w[1][2] - '0'};
    if (w.size() == 3 && w[1] == "key" && !w[2].empty() && w[2].size() <= kLongestKey)
        return KeyCommand{press, std::string(w[2])};
    return std::nullopt;
}

std::optional<ClientCommand> speed(std::string_view text) {
    if (text == "fast") return SpeedCommand{std::nullopt};
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < kSlowestSpeed ||
        value > kFastestSpeed)
        return std::nullopt;
    return SpeedCommand{value};
}

}  // namespace

std::optional<ClientCommand> parseClientCommand(std::string_view message) {
    constexpr std::string_view kType = "type ";
    if (message.starts_with(kType)) return TypeCommand{std::string(message.substr(kType.size()))};
    const std::vector<std::string_view> w = words(message);
    const std::string_view verb = w[0];
    if (verb == "press" || verb == "release") return boardInput(verb == "press", w);
    if (w.size() == 1 && (verb == "pause" || verb == "resume")) return PauseCommand{verb == "pause"};
    if (w.size() == 1 && verb == "reset") return ResetCommand{};
    if (w.size() == 2 && verb == "speed") return speed(w[1]);
    if (verb == "watch") {
        WatchCommand watch;
        if (message == "watch") return watch;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const std::optional<PinId> pin = PinId::parse(w[i]);
            if (!pin) return std::nullopt;
            watch.pins.push_back(*pin);
        }
        return watch;
    }
    return std::nullopt;
}

}  // namespace sim::web
