/*
 * Models the register as two stages: bits from the SPI bus shift into stages_, and a rising latch
 * edge copies them to the outputs. The outputs are the last entry of history_, which starts with
 * one all-dark entry and so always has a last one. State, status line and expectations all read
 * from there.
 */
#include "sim/devices/shift_register_leds/shift_register_leds.h"

#include <stdexcept>

namespace sim {

namespace {

constexpr char kLit = '1';
constexpr char kDark = '0';

}  // namespace

// Taking the latch's present level means a line already high does not count as a rising edge.
ShiftRegisterLeds::ShiftRegisterLeds(std::string name, SpiBus& bus, Terminal& latch)
    : Device(std::move(name)), bus_(bus), latchHigh_(latch.high()) {
    latchWatch_ = latch.net().changed.subscribe([this](const Net::Change& change) { latched(change); });
    bus_.attach(*this, SpiEdge::Rising, nullptr);
}

ShiftRegisterLeds::~ShiftRegisterLeds() { bus_.detach(*this); }

// The new bit enters at bit 0 and the cast drops the old bit 7: 0x81 with a 1 shifted in becomes
// 0x03.
void ShiftRegisterLeds::sampled(bool bit) { stages_ = static_cast<std::uint8_t>(stages_ << 1 | bit); }

void ShiftRegisterLeds::latched(const Net::Change& change) {
    // A line let go keeps the last level it had at the input.
    if (change.level == Level::Floating) return;
    const bool high = change.level == Level::High;
    const bool rising = high && !latchHigh_;
    latchHigh_ = high;
    // Latching the value already shown adds no entry, so an entry's time is when its value first
    // appeared. Since a floating line leaves latchHigh_ alone, high, floating, high is no new edge
    // either.
    if (!rising || stages_ == outputs()) return;
    history_.push_back({change.at, stages_});
    shownChanged.emit();  // RCLK may be a bus's line, clocked in quiet events
}

std::string ShiftRegisterLeds::bits(std::uint8_t outputs) {
    std::string text;
    for (unsigned n = kOutputs; n-- > 0;) text += (outputs >> n) & 1 ? kLit : kDark;
    return text;
}

void ShiftRegisterLeds::writeState(json::Object& state) const {
    json::Object leds;
    leds.add("lit", bits(outputs())).add("shift_register", bits(stages_));
    state.raw("leds", leds.str());
}

std::string ShiftRegisterLeds::status(bool colour) const {
    // Nothing latched yet: no room taken on the line (most images never drive the register).
    if (history_.size() == 1) return {};
    std::string text = "leds ";
    for (const char c : bits(outputs())) {
        if (!colour)
            text += c;
        else
            text += c == kLit ? "\033[91m*\033[0m" : "\033[2m.\033[0m";
    }
    return text;
}

std::optional<DeviceExpectation> ShiftRegisterLeds::parseExpectation(std::string_view what, StepWords& words) {
    if (what != "leds") return std::nullopt;
    const std::string wanted = words.quoted("the LEDs, QH first");
    if (wanted.size() != kOutputs || wanted.find_first_not_of("01") != std::string::npos)
        throw std::invalid_argument("the LEDs are " + std::to_string(kOutputs) +
                                    " characters, QH first, each 1 for lit or 0 for dark, not " + json::quote(wanted));
    std::uint8_t expected = 0;
    // The first character ends up in bit 7, matching bits(): "10000001" gives 0x81.
    for (const char c : wanted) expected = static_cast<std::uint8_t>(expected << 1 | (c == kLit));
    return DeviceExpectation{
        "the LEDs " + json::quote(wanted),
        [this, expected] {
            // The value showing now counts, and so does one shown only between two checks.
            return [this, expected, from = history_.size() - 1] {
                // The start is kept as an index because history_ may move its entries as it grows.
                // With three entries when the check is made, the search begins at entry 2, the
                // value then showing.
                for (std::size_t n = from; n < history_.size(); ++n)
                    if (history_[n].outputs == expected) return true;
                return false;
            };
        },
        [this] { return ", they show " + json::quote(bits(outputs())); },
        [this] { return std::optional<Time>(history_.back().at); },
    };
}

}  // namespace sim
