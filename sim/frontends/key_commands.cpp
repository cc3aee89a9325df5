/*
 * A state machine fed one keyboard byte at a time: ordinary bytes come back as text to type, and
 * the prefix key makes the next byte a command. A device key that takes an argument moves on to a
 * further mode, with the command kept in pending_ between calls until it is complete.
 */
#include "sim/frontends/key_commands.h"

#include <algorithm>

namespace sim::front {

namespace {

constexpr char kBackspace = 0x7F;
constexpr char kCtrlH = 0x08;

}  // namespace

Command KeyCommands::feed(char byte) {
    switch (mode_) {
    case Mode::Normal:
        if (byte == kPrefixKey) {
            mode_ = Mode::Prefix;
            return {};
        }
        return TypeBytes{std::string(1, byte)};
    case Mode::Prefix: {
        // Set first, so every command that is complete with this byte returns to plain typing;
        // only keys awaiting an argument change the mode again.
        mode_ = Mode::Normal;
        // Devices are searched before the built-in keys, so a device bound to 'r' hides the reset
        // on 'r' but not on 'R'.
        const auto bound =
            std::find_if(deviceKeys_.begin(), deviceKeys_.end(), [byte](const KeyBinding& b) { return b.key == byte; });
        if (bound != deviceKeys_.end()) {
            if (bound->takes == KeyBinding::Takes::Nothing) return DeviceCommand{byte, {}};
            pending_ = {byte, {}};
            mode_ = bound->takes == KeyBinding::Takes::Character ? Mode::Character : Mode::Line;
            return {};
        }
        switch (byte) {
        case kPrefixKey: return TypeBytes{std::string(1, kPrefixKey)};
        case 'r':
        case 'R': return ResetBoard{};
        case 'c':
        case 'C': return TypeBytes{std::string(1, kCtrlC)};
        case 'p':
        case 'P': return TogglePause{};
        case 'q':
        case 'Q': return Quit{};
        default: return ShowHelp{};
        }
    }
    case Mode::Character: mode_ = Mode::Normal; return DeviceCommand{pending_.key, std::string(1, byte)};
    case Mode::Line:
        if (byte == '\r' || byte == '\n') {
            mode_ = Mode::Normal;
            return pending_;
        }
        if (byte == kBackspace || byte == kCtrlH) {
            // Erasing on an empty line does nothing and the command stays pending; only CR or LF
            // ends it.
            if (!pending_.argument.empty()) pending_.argument.pop_back();
        } else {
            pending_.argument.push_back(byte);
        }
        return {};
    }
    return {};
}

}  // namespace sim::front
