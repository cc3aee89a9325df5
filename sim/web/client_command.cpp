/*
 * Parses one page message into a command, or nullopt if it does not fit. Commands that carry free
 * text are matched first by prefix, so that their spaces survive; the rest are split into words,
 * and the verb picks how its arguments are read. Numbers must fill their whole word and lie within
 * the header's limits.
 */
#include "sim/web/client_command.h"

#include <charconv>
#include <cmath>

namespace sim::web {

namespace {

// Every space ends a word, so two in a row or one at the end give an empty word: "speed " yields
// "speed" and "". An empty text yields one empty word, which lets the caller read w[0] unchecked.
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

std::optional<ClientCommand> speed(std::string_view text) {
    if (text == "fast") return SpeedCommand{std::nullopt};
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "nan", which would pass both range comparisons, and stops early in
    // "2x", which the end check refuses.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < kSlowestSpeed ||
        value > kFastestSpeed)
        return std::nullopt;
    return SpeedCommand{value};
}

std::optional<ClientCommand> charDelay(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > kLongestCharDelayMs) return std::nullopt;
    return CharDelayCommand{value};
}

}  // namespace

std::optional<ClientCommand> parseClientCommand(std::string_view message) {
    constexpr std::string_view kType = "type ";
    constexpr std::string_view kStep = "step ";
    if (message.starts_with(kType)) return TypeCommand{std::string(message.substr(kType.size()))};
    // "serial UARTn TEXT", n 1 to 7: the console is UART0, which "type" reaches.
    constexpr std::string_view kSerial = "serial ";
    constexpr std::string_view kUart = "UART";
    if (message.starts_with(kSerial)) {
        const std::string_view rest = message.substr(kSerial.size());
        const std::size_t space = rest.find(' ');
        const std::string_view name = rest.substr(0, space);
        // The length is checked before back() is read, and "UART12" fails on it.
        if (space == std::string_view::npos || name.size() != kUart.size() + 1 || !name.starts_with(kUart) ||
            name.back() < '1' || name.back() > '7')
            return std::nullopt;
        return TypeCommand{std::string(rest.substr(space + 1)), std::string(name)};
    }
    // One step: a line break would make it several.
    if (message.starts_with(kStep) && message.find_first_of("\r\n") == std::string_view::npos &&
        message.size() > kStep.size())
        return StepCommand{std::string(message.substr(kStep.size()))};
    // A step that was empty or held a line break lands here too and matches no verb.
    const std::vector<std::string_view> w = words(message);
    const std::string_view verb = w[0];
    if (w.size() == 1 && (verb == "pause" || verb == "resume")) return PauseCommand{verb == "pause"};
    if (w.size() == 2 && verb == "speed") return speed(w[1]);
    if (w.size() == 2 && verb == "delay") return charDelay(w[1]);
    if (verb == "watch") {
        WatchCommand watch;
        if (message == "watch") return watch;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const std::optional<PinId> pin = PinId::parse(w[i]);
            // One bad name refuses the whole list.
            if (!pin) return std::nullopt;
            watch.pins.push_back(*pin);
        }
        return watch;
    }
    return std::nullopt;
}

}  // namespace sim::web
