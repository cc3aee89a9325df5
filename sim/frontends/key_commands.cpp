#include "sim/frontends/key_commands.h"

namespace sim::front {

Command KeyCommands::feed(char byte) {
    switch (mode_) {
    case Mode::Normal:
        if (byte == kPrefixKey) {
            mode_ = Mode::Prefix;
            return {};
        }
        return TypeBytes{std::string(1, byte)};
    case Mode::Prefix:
        mode_ = Mode::Normal;
        switch (byte) {
        case kPrefixKey: return TypeBytes{std::string(1, kPrefixKey)};
        case '1': return ToggleSwitch{1};
        case '2': return ToggleSwitch{2};
        case 'k':
        case 'K': mode_ = Mode::KeyName; return {};
        case 'c':
        case 'C': return TypeBytes{std::string(1, kCtrlC)};
        case 'p':
        case 'P': return TogglePause{};
        case 'q':
        case 'Q': return Quit{};
        default: return ShowHelp{};
        }
    case Mode::KeyName: mode_ = Mode::Normal; return PressKeypadKey{std::string(1, byte)};
    }
    return {};
}

}  // namespace sim::front
