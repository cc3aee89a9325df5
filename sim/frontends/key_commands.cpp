/*
 * Turns typed bytes into commands one at a time, keeping in mode_ how far a multi-byte command has
 * come. Plain bytes are passed on for the board; after the prefix key, the next byte picks a
 * device's key or one of the simulator's. A device key may then collect an argument in pending_,
 * which Escape or another prefix key abandons.
 */
#include "sim/frontends/key_commands.h"

#include <algorithm>

#include "sim/frontends/control_sequences.h"

namespace sim::front {

Command KeyCommands::feed(char byte) {
    switch (mode_) {
    case Mode::Normal:
        if (byte == kPrefixKey) {
            mode_ = Mode::Prefix;
            return {};
        }
        return TypeBytes{std::string(1, byte == kDeleteByte ? backspace_ : byte)};
    case Mode::Prefix: {
        mode_ = Mode::Normal;
        // Device keys are looked up first, so one bound to 'r' hides the reset.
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
    case Mode::Character:
    case Mode::Line:
        if (byte == kPrefixKey) {
            mode_ = Mode::Prefix;
            return {};
        }
        if (byte == kEscape) {
            // The rest of a key's sequence (an arrow key's "[A") must not reach the board either.
            mode_ = Mode::EscapeSequence;
            sequenceStarted_ = false;
            return {};
        }
        // Any byte that gets here is the argument, Enter and Backspace included.
        if (mode_ == Mode::Character) {
            mode_ = Mode::Normal;
            return DeviceCommand{pending_.key, std::string(1, byte)};
        }
        if (byte == '\r' || byte == '\n') {
            mode_ = Mode::Normal;
            return pending_;
        }
        if (byte == kDeleteByte || byte == kBackspaceByte) {
            if (!pending_.argument.empty()) pending_.argument.pop_back();
        } else {
            pending_.argument.push_back(byte);
        }
        return {};
    case Mode::EscapeSequence:
        if (!sequenceStarted_ && (byte == '[' || byte == 'O')) {
            sequenceStarted_ = true;
            return {};
        }
        mode_ = Mode::Normal;
        if (sequenceStarted_) {
            // Parameters keep this mode: of "[1;5A", the 1, the semicolon and the 5 are dropped
            // and the A ends the sequence.
            if (byte < kFirstFinal || byte > kLastFinal) mode_ = Mode::EscapeSequence;
            return {};
        }
        // A lone Escape only cancelled the argument, so this byte is handled afresh in Normal
        // mode.
        return feed(byte);
    }
    return {};
}

}  // namespace sim::front
