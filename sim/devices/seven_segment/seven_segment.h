#pragma once
// A four-digit multiplexed seven-segment display: eight segment lines (a-g and the point, lit
// while high) shared by the digits, and one select line per digit (the digit lights while its
// select is high). What a person sees is decoded the way the eye integrates it: a digit shows the
// pattern its segments held for most of its latest selection, so the few instructions between
// writing a select and writing the digit's pattern do not count, and a digit that has not been
// selected for longer than the eye's persistence reads as dark. Scenario step
// `expect display "DIGITS" [within DURATION]`, "display" in the state and on the status line.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "sim/devices/device.h"
#include "sim/time/clock.h"

namespace sim {

class SevenSegmentDisplay : public Device {
public:
    static constexpr unsigned kDigits = 4;
    static constexpr unsigned kSegments = 8;  // a, b, c, d, e, f, g, dp
    static constexpr Cycles kPersistence = milliseconds(50);

    // segments: a to g, then the point; selects: digit 0 (rightmost) to digit 3 (leftmost).
    SevenSegmentDisplay(std::string name, Clock& clock, std::array<Terminal*, kSegments> segments,
                        std::array<Terminal*, kDigits> selects);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    // The digits as seen now, leftmost first: '0'-'9' for a digit's pattern, ' ' for a dark digit,
    // '?' for a pattern that is no digit. The point is not shown.
    std::string digits() const;
    // The segment pattern (a in bit 0 ... dp in bit 7) digit n shows now; 0 when dark.
    std::uint8_t pattern(unsigned digit) const;

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<std::string> expectations() const override { return {"display"}; }

private:
    struct Digit {
        bool selected = false;
        Cycles since = 0;                    // start of the current, or end of the last, selection
        std::map<std::uint8_t, Cycles> lit;  // time each pattern was lit in that selection
        std::uint8_t shown = 0;              // the pattern that won the last finished selection
    };

    std::uint8_t segmentsNow() const;
    // Books the time since the last change to the patterns of the selected digits, then takes the
    // new levels of the lines.
    void update(Cycles at);
    static std::uint8_t longestLit(const Digit& digit);

    Clock& clock_;
    std::array<Terminal*, kSegments> segments_;
    std::array<Terminal*, kDigits> selects_;
    std::array<Digit, kDigits> digits_{};
    std::uint8_t segmentLevels_ = 0;
    Cycles lastChange_ = 0;
    std::array<Subscription, kSegments + kDigits> nets_;
};

}  // namespace sim
