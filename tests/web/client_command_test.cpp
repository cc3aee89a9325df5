/*
 * Runs a table of messages through parseClientCommand and compares each result, turned into one
 * line of text by described, with the text expected for it. A refused message comes back as an
 * empty optional and reads "none", so accepted and refused forms stand side by side in one table.
 * The fields of an accepted command are written into the text too, so a wrong step, port, speed or
 * pin shows up as a different string.
 */
#include "sim/web/client_command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sim::web {
namespace {

// A command as text, to compare what was parsed in one line per case.
std::string described(const std::optional<ClientCommand>& command) {
    if (!command) return "none";
    std::ostringstream out;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            // T has lost its const and reference, as is_same_v would match no branch otherwise.
            // The last else takes every alternative not named before it and needs a pins member,
            // so a new command without one does not compile until it gets its own branch.
            if constexpr (std::is_same_v<T, StepCommand>)
                out << "step [" << c.step << "]";
            else if constexpr (std::is_same_v<T, TypeCommand>)
                out << "type [" << c.bytes << "]" << (c.terminal.empty() ? "" : " to " + c.terminal);
            else if constexpr (std::is_same_v<T, PauseCommand>)
                out << (c.pause ? "pause" : "resume");
            else if constexpr (std::is_same_v<T, SpeedCommand>)
                out << "speed " << (c.timesRealTime ? std::to_string(*c.timesRealTime) : "fast");
            else if constexpr (std::is_same_v<T, CharDelayCommand>)
                out << "delay " << c.milliseconds << " ms";
            else
                for (const PinId pin : c.pins) out << pin.name() << " ";
        },
        *command);
    return out.str();
}

TEST(ClientCommand, ParsesWhatThePageSendsAndNothingElse) {
    // Limits are tried from both sides: delay 1000 passes and 1001 does not, speed 0.001 passes
    // and 0.0001 does not. std::to_string writes six decimals, hence 2.500000. "watch" alone is a
    // valid command with no pins and gives an empty text, not "none".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"step press SW1", "step [press SW1]"},
        {"step release key \"#\"", "step [release key \"#\"]"},
        {"step reset", "step [reset]"},
        {"step press SW1\nwait 1s", "none"},
        {"step ", "none"},
        {"press SW1", "none"},
        {"type color red\r", "type [color red\r]"},
        {"type ", "type []"},
        {"type", "none"},
        {"serial UART1 hello\r", "type [hello\r] to UART1"},
        {"serial UART7 ", "type [] to UART7"},
        {"serial UART0 x", "none"},
        {"serial UART8 x", "none"},
        {"serial UART1", "none"},
        {"serial uart1 x", "none"},
        {"pause", "pause"},
        {"resume", "resume"},
        {"pause now", "none"},
        {"reset", "none"},
        {"speed 2.5", "speed 2.500000"},
        {"speed fast", "speed fast"},
        {"speed 0.001", "speed 0.001000"},
        {"speed 0.0001", "none"},
        {"speed 1001", "none"},
        {"speed nan", "none"},
        {"speed 1x", "none"},
        {"delay 10", "delay 10 ms"},
        {"delay 0", "delay 0 ms"},
        {"delay 1000", "delay 1000 ms"},
        {"delay 1001", "none"},
        {"delay -1", "none"},
        {"delay 10ms", "none"},
        {"watch PF1 pa0", "PF1 PA0 "},
        {"watch", ""},
        {"watch PG1", "none"},
        {"watch PF1 ", "none"},
        {"", "none"},
        {"{\"press\":\"SW1\"}", "none"},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(described(parseClientCommand(message)), expected) << message;
}

}  // namespace
}  // namespace sim::web
