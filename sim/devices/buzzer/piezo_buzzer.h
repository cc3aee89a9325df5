#pragma once
// A piezo buzzer on one pin: it sounds at the frequency its line is driven at, told from the
// rising edges on its net over the last kWindow (at least the last two), so a tone a program
// toggles with some jitter reads steadily. It is silent before its second edge, when the edges
// come slower than kLowestTone (clicks, not a tone), and once no edge has come for two of its
// periods. Scenario steps `expect ID tone FREQUENCY [within DURATION]` (within kTolerance of it)
// and `expect ID silent`; "ID":{"frequency_hz":...} in the state (0 while silent; its id
// lower-cased) and on the status line.
#include <deque>
#include <memory>
#include <string>

#include "sim/devices/device.h"
#include "sim/time/clock.h"

namespace sim {

class PiezoBuzzer : public Device {
public:
    static constexpr Time kWindow = milliseconds(20);
    static constexpr double kLowestTone = 20;  // Hz: the lowest pitch heard
    static constexpr double kTolerance = 0.01;

    PiezoBuzzer(std::string name, const Clock& clock, Terminal& signal);
    static std::unique_ptr<Device> build(const PartSite& site);

    // The frequency it sounds at now, in Hz; 0 while silent.
    double frequency() const;

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<std::string> expectations() const override { return {word_}; }

private:
    void update(const Net::Change& change);

    const Clock& clock_;
    const std::string word_;  // its id as steps and the state write it, lower-cased
    bool high_;
    std::deque<Time> rises_;  // the rising edges in the window, and the last two
    Subscription net_;
};

}  // namespace sim
