#pragma once
// lumapad's routines on the host board: the console, keypad and display set up as its main sets
// them up, every global back at its start value, and a keypad matrix wired to Ports C and E.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"
#include "lumapad/controller_state.h"
#include "lumapad/display.h"
#include "lumapad/keypad.h"
#include "lumapad/keypad_commands.h"
#include "tests/firmware/console_host.h"

namespace firmware_test {

// Keys joining row pin PEr to column pin PC(4 + c - 1): a column reads low while a pressed key
// joins it to a row that Port E drives low.
class FakeKeypad {
public:
    explicit FakeKeypad(sim::Board& board) : rows_(board.gpio('E')), columns_(board.gpio('C')) {
        watch_ = rows_.levelChanged.subscribe([this](const sim::GpioPort::LevelChange&) { update(); });
    }

    // Key numbers 1-16 as the firmware decodes them: 4 x row + column.
    void press(int key) {
        pressed_.insert(key);
        update();
    }
    void release(int key) {
        pressed_.erase(key);
        update();
    }

private:
    void update() {
        for (unsigned column = 1; column <= 4; ++column) {
            bool low = false;
            for (const int key : pressed_) {
                const unsigned row = static_cast<unsigned>(key - 1) / 4;
                const unsigned col = static_cast<unsigned>(key - 1) % 4 + 1;
                if (col == column && (rows_.driven() >> row & 1) && !(rows_.levels() >> row & 1)) low = true;
            }
            columns_.drive(3 + column, low ? std::optional<bool>(false) : std::nullopt);
        }
    }

    sim::GpioPort& rows_;
    sim::GpioPort& columns_;
    std::set<int> pressed_;
    sim::Subscription watch_;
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
    FakeKeypad keypad{console.host.board};
};

}  // namespace firmware_test
