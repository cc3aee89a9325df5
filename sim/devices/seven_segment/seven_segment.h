#pragma once
// A four-digit multiplexed seven-segment display: eight segment lines (a-g and the point, lit
// while high) shared by the digits, and one select line per digit (the digit lights while its
// select is high). What a person sees is decoded the way the eye integrates it: a digit shows the
// pattern its segments held for most of its latest finished selection, and while it is selected,
// for most of that selection and the one going on together. So the few instructions between
// writing a select and writing the digit's pattern do not count, a digit refreshed with the same
// pattern reads the same throughout, and a digit held selected shows what it holds. A digit that
// has not been selected for longer than the eye's persistence reads as dark. Scenario step
// `expect display "DIGITS" [within DURATION]`, "display" in the state and on the status line.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sim/devices/device.h"
#include "sim/time/clock.h"

namespace sim {

class SevenSegmentDisplay : public Device {
public:
    static constexpr unsigned kDigits = 4;
    static constexpr unsigned kSegments = 8;  // a, b, c, d, e, f, g, dp
    static constexpr Time kPersistence = milliseconds(50);

    // segments: a to g, then the point; selects: digit 0 (rightmost) to digit 3 (leftmost).
    SevenSegmentDisplay(std::string name, Clock& clock, std::array<Terminal*, kSegments> segments,
                        std::array<Terminal*, kDigits> selects);
    ~SevenSegmentDisplay() override;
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
    using LitTimes = std::map<std::uint8_t, Time>;  // time each pattern was lit
    struct Digit {
        bool selected = false;
        Time since;              // start of the current, or end of the last, selection
        LitTimes lit;            // in the current selection, up to the last change of the lines
        LitTimes before;         // in the last finished selection, unless the digit went dark since
        std::uint8_t shown = 0;  // the pattern that won the last finished selection
    };

    std::uint8_t segmentsNow() const;
    // Books the time since the last change to the patterns of the selected digits, then takes the
    // new levels of the lines.
    void update(Time at);
    // What a selected digit's two selections have lit, up to `now`.
    LitTimes litSoFar(const Digit& digit, Time now) const;
    // The pattern lit longest (the lowest pattern of those tied); 0 when none was lit.
    static std::uint8_t longestLit(const LitTimes& lit);
    // The next moment what the digits show can change with no change of the lines: a digit
    // fading, or the pattern on the segments overtaking the one a selected digit shows.
    std::optional<Time> nextQuietChange(Time now) const;
    void scheduleQuietChange(Time now);

    Clock& clock_;
    std::array<Terminal*, kSegments> segments_;
    std::array<Terminal*, kDigits> selects_;
    std::array<Digit, kDigits> digits_{};
    std::uint8_t segmentLevels_ = 0;
    Time lastChange_;
    std::optional<Clock::EventId> quietChange_;
    std::array<Subscription, kSegments + kDigits> nets_;
};

}  // namespace sim
