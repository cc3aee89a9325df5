#pragma once
// The interactive console's keyboard: bytes go to the board's console, except after the prefix
// Ctrl-A, whose next key is a command for the simulator.
#include <string>
#include <variant>

namespace sim::front {

inline constexpr char kPrefixKey = 0x01;  // Ctrl-A
inline constexpr char kCtrlC = 0x03;

struct TypeBytes {
    std::string bytes;
};
struct ToggleSwitch {
    int number;
};  // 1 or 2
struct PressKeypadKey {
    std::string key;
};
struct TogglePause {};
struct Quit {};
struct ShowHelp {};
using Command = std::variant<std::monostate, TypeBytes, ToggleSwitch, PressKeypadKey, TogglePause, Quit, ShowHelp>;

// Ctrl-A 1 / Ctrl-A 2 toggle SW1 / SW2, Ctrl-A k KEY presses keypad key KEY, Ctrl-A c types
// Ctrl-C (which alone stops the simulator), Ctrl-A p pauses and resumes, Ctrl-A q quits,
// Ctrl-A Ctrl-A types one Ctrl-A; any other key after the prefix asks for help.
class KeyCommands {
public:
    // What one byte from the keyboard asks for (monostate while a command is incomplete).
    Command feed(char byte);

private:
    enum class Mode { Normal, Prefix, KeyName };
    Mode mode_ = Mode::Normal;
};

}  // namespace sim::front
