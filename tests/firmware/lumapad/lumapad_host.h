#pragma once
// lumapad's routines on the host board: the console, keypad and display set up as its main sets
// them up, every global back at its start value, and a keypad matrix wired to Ports C and E.
#include <gtest/gtest.h>

#include <string_view>

#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"
#include "lumapad/controller_state.h"
#include "lumapad/display.h"
#include "lumapad/keypad.h"
#include "lumapad/keypad_commands.h"
#include "sim/devices/keypad/keypad.h"
#include "tests/firmware/console_host.h"

namespace firmware_test {

// The board's keypad, with keys by the number lumapad decodes them as: 4 x row + column.
class KeypadKeys {
public:
    explicit KeypadKeys(sim::Board& board) : keypad_(board.device<sim::Keypad>("keypad")) {}

    void press(int key) { keypad_.press(label(key)); }
    void release(int key) { keypad_.release(label(key)); }

private:
    static std::string_view label(int key) {
        const auto n = static_cast<std::size_t>(key - 1);
        return sim::Keypad::kLabels.at(n / sim::Keypad::kColumns).at(n % sim::Keypad::kColumns);
    }

    sim::Keypad& keypad_;
};

class LumapadTest : public ::testing::Test {
protected:
    LumapadTest() {
        color = 0;
        delay = kInitialDelay;
        lumapad::count = lumapad::pause = lumapad::stop = 0;
        lumapad::readValue = 0;
        key = s = num = 0;
        emptycmdbuf();
        keypad_init();
        SSD_init();
        console.takeSent();
    }

    sim::HostBoard& host() { return console.host; }
    std::uint8_t portLevels(char port) { return host().board.gpio(port).levels(); }

    ConsoleHost console;
    KeypadKeys keypad{console.host.board};
};

}  // namespace firmware_test
