#pragma once
// What a page asks of the simulator, one WebSocket text message each. Board inputs are scenario
// steps, which the board's devices read, so a new device's inputs need nothing new here; the
// rest types on the console or another UART's terminal, paces the clock or picks pins.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/wires/pin.h"

namespace sim::web {

struct StepCommand {  // "step press SW1": a scenario step acting on the board ("press key 5", "reset", ...)
    std::string step;
};
// "type TEXT": the bytes after the space go to the console as they are; "serial UART1 TEXT":
// to the terminal on UART1.
struct TypeCommand {
    std::string bytes;
    std::string terminal = {};  // "" for the console
};
struct PauseCommand {  // "pause", "resume"
    bool pause;
};
struct SpeedCommand {  // "speed 2.5" times real time, "speed fast" as fast as the host can
    std::optional<double> timesRealTime;
};
struct CharDelayCommand {  // "delay 10": milliseconds of simulated time between two typed characters
    unsigned milliseconds;
};
struct WatchCommand {  // "watch PF1 PF2": the pins whose changes this page receives ("watch": none)
    std::vector<PinId> pins;
};

using ClientCommand =
    std::variant<StepCommand, TypeCommand, PauseCommand, SpeedCommand, CharDelayCommand, WatchCommand>;

// The pacing a page may ask for.
inline constexpr double kSlowestSpeed = 0.001;
inline constexpr double kFastestSpeed = 1000;
// The longest delay between typed characters a page may ask for.
inline constexpr unsigned kLongestCharDelayMs = 1000;

// The command a message holds, or nullopt when it is not one.
std::optional<ClientCommand> parseClientCommand(std::string_view message);

}  // namespace sim::web
