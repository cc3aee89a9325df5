#pragma once
// A single LED on one pin, with its resistor: lit while its line is at its active level (high:
// the LED runs from the pin to ground; low: from the 3.3 V supply into the pin), so a line nobody
// drives leaves it dark. The eye sees it as bright as the share of the last 20 ms it was lit
// (eye_average.h): a PWM-dimmed LED looks dim. Scenario steps `expect ID on|off [within
// DURATION]` (lit, or dark, at some moment since the check began) and `expect ID brightness
// LOW%..HIGH% [within DURATION]` (as the eye sees it); "ID":{"lit":...,"brightness":...} in the
// state (its id lower-cased); its brightness on the status line, in its colour.
#include <memory>
#include <string>

#include "sim/devices/device.h"
#include "sim/devices/eye_average.h"
#include "sim/time/clock.h"

namespace sim {

class Led : public Device {
public:
    // Its settings in a board file: "active", "high" or "low"; "colour", one of kColours.
    static constexpr std::string_view kActiveLow = "low";
    static constexpr std::string_view kColours[] = {"red", "green", "yellow", "blue", "white"};

    Led(std::string name, const Clock& clock, Terminal& signal, bool activeLow, std::string colour);
    static std::unique_ptr<Device> build(const PartSite& site);

    bool lit() const { return seen_.lit(); }
    // As the eye sees it, 0 to 1.
    double brightness() const { return seen_.brightness(); }
    const std::string& colour() const { return colour_; }

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<std::string> expectations() const override { return {word_}; }

private:
    bool litNow() const;
    void update();

    Terminal& signal_;
    const bool activeLow_;
    const std::string colour_;
    const std::string word_;  // its id as steps and the state write it, lower-cased
    EyeAverage seen_;
    std::uint64_t turnedOn_ = 0;  // times it came on, and went off, since the start
    std::uint64_t turnedOff_ = 0;
    Subscription net_;
};

}  // namespace sim
