#pragma once
// The interactive console's keyboard: bytes go to the board's console, except after the prefix
// Ctrl-A, whose next key is a command for the simulator.
#include <string>
#include <variant>
#include <vector>

namespace sim::front {

inline constexpr char kPrefixKey = 0x01;  // Ctrl-A
inline constexpr char kCtrlC = 0x03;

struct TypeBytes {
    std::string bytes;
};
// A key a device brings (a switch's toggle, a pin command), with the key or the line typed after
// it for a key that takes one.
struct DeviceCommand {
    char key;
    std::string argument;
};
struct ResetBoard {};
struct TogglePause {};
struct Quit {};
struct ShowHelp {};
using Command = std::variant<std::monostate, TypeBytes, DeviceCommand, ResetBoard, TogglePause, Quit, ShowHelp>;

// A key of a device, as the keyboard needs to know it.
struct KeyBinding {
    enum class Takes { Nothing, Character, Line };  // what typed after it goes with it
    char key;
    Takes takes;
};

// Ctrl-A then: a device's key (Ctrl-A 1 / Ctrl-A 2 toggle SW1 / SW2, ...), Ctrl-A r resets the
// board, Ctrl-A c types Ctrl-C (which alone stops the simulator), Ctrl-A p pauses and resumes,
// Ctrl-A q quits, Ctrl-A Ctrl-A types one Ctrl-A; any other key after the prefix asks for help.
class KeyCommands {
public:
    explicit KeyCommands(std::vector<KeyBinding> deviceKeys = {}) : deviceKeys_(std::move(deviceKeys)) {}

    // What one byte from the keyboard asks for (monostate while a command is incomplete).
    Command feed(char byte);

private:
    enum class Mode { Normal, Prefix, Character, Line };
    Mode mode_ = Mode::Normal;
    std::vector<KeyBinding> deviceKeys_;
    DeviceCommand pending_{};  // a key that takes an argument, and the line so far
};

}  // namespace sim::front
