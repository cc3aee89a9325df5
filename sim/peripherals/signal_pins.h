#pragma once
// One signal of a block (SSI0CLK, SSI0RX) as it meets the chip's pins. What the block drives on
// it reaches every pin whose GPIOPCTL selects the signal, and the block reads the level of the
// pin that carries it. The board makes the connection (the block knows no pin, port or net);
// unconnected, the signal goes nowhere and reads low.
#include <functional>
#include <utility>

#include "sim/events/signal.h"
#include "sim/wires/net.h"

namespace sim {

class SignalPins {
public:
    SignalPins() = default;
    SignalPins(const SignalPins&) = delete;
    SignalPins& operator=(const SignalPins&) = delete;

    // --- The block's side.
    void drive(Drive drive) {
        if (drive == drive_) return;
        drive_ = drive;
        if (output_) output_(drive);
    }
    Drive driven() const { return drive_; }
    // The level of the pin set to carry the signal; low while no pin carries it.
    bool high() const { return seen_; }
    // After every change of high().
    Signal<bool> changed;

    // --- The board's side. `output` puts a drive on the signal's pins, `input` reads the level
    // the block sees; the current drive goes out at once.
    void connect(std::function<void(Drive)> output, std::function<bool()> input) {
        output_ = std::move(output);
        input_ = std::move(input);
        output_(drive_);
        inputMayHaveChanged();
    }
    // A pin's level or function changed: the block hears of it if what it sees changed.
    void inputMayHaveChanged() {
        const bool seen = input_ && input_();
        if (seen == seen_) return;
        seen_ = seen;
        changed.emit(seen);
    }

private:
    Drive drive_ = Drive::None;
    bool seen_ = false;
    std::function<void(Drive)> output_;
    std::function<bool()> input_;
};

}  // namespace sim
