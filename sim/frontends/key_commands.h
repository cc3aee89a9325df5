#pragma once
// The interactive console's keyboard: bytes go to the board's console, except after the prefix
// Ctrl-A, whose next key is a command for the simulator.
#include <string>
#include <variant>
#include <vector>

namespace sim::front {

inline constexpr char kPrefixKey = 0x01;  // Ctrl-A
inline constexpr char kCtrlC = 0x03;
inline constexpr char kBackspaceByte = 0x08;  // BS, which the board's consoles take as Backspace
inline constexpr char kDeleteByte = 0x7F;     // DEL, which most terminals send for Backspace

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
// While a device's key waits for its character or line, Escape cancels it and Ctrl-A drops it
// and starts a new command, so Ctrl-A q still quits.
class KeyCommands {
public:
    // `backspace`: the byte the board gets for DEL, which terminals send for the Backspace key.
    explicit KeyCommands(std::vector<KeyBinding> deviceKeys = {}, char backspace = kDeleteByte)
        : deviceKeys_(std::move(deviceKeys)), backspace_(backspace) {}

    // What one byte from the keyboard asks for (monostate while a command is incomplete).
    Command feed(char byte);

    // The keyboard has nothing more for now: an Escape on its own was the Escape key, and a
    // key's sequence has come whole.
    void endOfInput() {
        if (mode_ == Mode::EscapeSequence) mode_ = Mode::Normal;
    }

    // While a device's key waits for what goes with it: the key and what is typed so far.
    const DeviceCommand* pending() const {
        return mode_ == Mode::Character || mode_ == Mode::Line ? &pending_ : nullptr;
    }

private:
    enum class Mode { Normal, Prefix, Character, Line, EscapeSequence };
    Mode mode_ = Mode::Normal;
    std::vector<KeyBinding> deviceKeys_;
    char backspace_;
    DeviceCommand pending_{};       // a key that takes an argument, and the line so far
    bool sequenceStarted_ = false;  // an Escape that cancelled was followed by '[' or 'O'
};

}  // namespace sim::front
