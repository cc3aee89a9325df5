#pragma once
// The board's RGB LED: three diodes, each lit while the net at its terminal ("red", "blue",
// "green") is high. Scenario step `expect led COLOUR [within DURATION]`, "led" in the state; the
// status line shows the colour as the eye sees it.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "sim/devices/device.h"
#include "sim/devices/eye_average.h"
#include "sim/time/clock.h"

namespace sim {

class RgbLed : public Device {
public:
    // Colour codes: red 4, blue 2 and green 1 added up (0 off, 1 green, 2 blue, 3 cyan, 4 red,
    // 5 yellow, 6 magenta, 7 white), as the programs number them.
    static constexpr int kRed = 4;
    static constexpr int kBlue = 2;
    static constexpr int kGreen = 1;
    static constexpr int kColours = 8;

    struct Change {
        Time at;
        int colour;
        bool operator==(const Change&) const = default;
    };

    RgbLed(std::string name, Clock& clock, Terminal& red, Terminal& blue, Terminal& green);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    int colour() const { return history_.back().colour; }
    // The colour as a person sees it now: each diode the eye sees lit (eye_average.h), so that
    // diodes lit in turn faster than the eye follows show their mixed colour.
    int seenColour() const;
    static std::string_view colourName(int code);  // "off", "green", ... "white"; "?" out of range

    // Every colour the LED has shown with the time it came on; starts with the colour at
    // construction, at time 0.
    const std::vector<Change>& history() const { return history_; }
    // Whether the LED has shown `colour` since history entry `from` (the colour then included).
    bool shownSince(std::size_t from, int colour) const;

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<std::string> expectations() const override { return {"led"}; }

private:
    int colourNow() const;
    void update(Time at);

    Terminal& red_;
    Terminal& blue_;
    Terminal& green_;
    std::vector<Change> history_;
    struct Diode {
        int bit;
        EyeAverage seen;
    };
    std::array<Diode, 3> diodes_;
    std::array<Subscription, 3> nets_;
};

}  // namespace sim
