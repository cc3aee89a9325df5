/*
 * Works out the tone on a line from the times of its rising edges. Each change on the net reaches
 * update, which records rising edges and drops old ones. frequency computes the pitch on demand
 * from those edges and the clock, so silence needs no event of its own. The state report, the
 * status line and the scenario checks all rely on it.
 */
#include "sim/devices/buzzer/piezo_buzzer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "sim/input/lower_case.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

constexpr double kFrequencyDigits = 10;  // the frequency in the state to 0.1 Hz
constexpr double kKilo = 1000;
// At 20 Hz this is 50 ms.
constexpr Time kLongestPeriod =
    picoseconds(static_cast<std::uint64_t>(static_cast<double>(kPicosecondsPerSecond) / PiezoBuzzer::kLowestTone));

// "440hz" or "2.5khz" (lower-cased) in Hz.
double frequencyNamed(std::string_view word) {
    double value = 0;
    const char* end = word.data() + word.size();
    // The number ends at the first character that cannot belong to it, and the rest must be
    // exactly the unit: "2.5khz" splits into 2.5 and "khz", giving 2500.
    const auto [at, error] = std::from_chars(word.data(), end, value);
    const std::string_view unit(at, static_cast<std::size_t>(end - at));
    if (error != std::errc{} || value <= 0 || (unit != "hz" && unit != "khz"))
        throw std::invalid_argument("a frequency is a number and its unit, such as 440Hz or 2.5kHz, not '" +
                                    shown(word) + "'");
    return unit == "khz" ? value * kKilo : value;
}

std::string hertz(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f Hz", value);
    return text;
}

}  // namespace

// The parameter has been moved from by the time word_ is set, hence this->name(). Starting high_
// from the line keeps an already high level from counting as an edge.
PiezoBuzzer::PiezoBuzzer(std::string name, const Clock& clock, Terminal& signal)
    : Device(std::move(name)), clock_(clock), word_(lowerCase(this->name())), high_(signal.high()) {
    net_ = signal.net().changed.subscribe([this](const Net::Change& change) { update(change); });
}

void PiezoBuzzer::update(const Net::Change& change) {
    const bool high = change.level == Level::High;
    if (high && !high_) {
        // Two edges stay even when older than the window, or slow tones would have no period: at
        // 40 Hz edges are 25 ms apart, the window only 20 ms.
        rises_.push_back(change.at);
        while (rises_.size() > 2 && rises_.front() + kWindow < change.at) rises_.pop_front();
    }
    high_ = high;
}

double PiezoBuzzer::frequency() const {
    if (rises_.size() < 2) return 0;
    const Time last = rises_.back();
    const Time period = last - rises_[rises_.size() - 2];
    // At 400 Hz the period is 2.5 ms, so the tone ends once more than 5 ms pass without an edge.
    if (period > kLongestPeriod || clock_.now() - last > 2 * period) return 0;
    // Edges enclose one period fewer than their count: 9 edges over 20 ms give 8 / 0.02 = 400 Hz.
    // Averaging over them evens out jitter.
    return static_cast<double>(rises_.size() - 1) / toSeconds(last - rises_.front());
}

void PiezoBuzzer::writeState(json::Object& state) const {
    json::Object me;
    me.add("frequency_hz", std::round(frequency() * kFrequencyDigits) / kFrequencyDigits);
    state.raw(word_, me.str());
}

std::string PiezoBuzzer::status(bool) const {
    const double f = frequency();
    return name() + " " + (f > 0 ? hertz(f) : std::string("silent"));
}

std::optional<DeviceExpectation> PiezoBuzzer::parseExpectation(std::string_view what, StepWords& words) {
    // Returns before taking a word, leaving the step intact for another device.
    if (what != word_) return std::nullopt;
    const std::string how = words.word("tone or silent");
    const auto shownNow = [this] {
        const double f = frequency();
        return f > 0 ? ", it sounds at " + hertz(f) : std::string(", it is silent");
    };
    // The exact comparison works because frequency returns a literal 0 for silence.
    if (how == "silent")
        return DeviceExpectation{name() + " silent", [this] { return [this] { return frequency() == 0; }; }, shownNow};
    if (how != "tone")
        throw std::invalid_argument("cannot expect " + name() + " '" + shown(how) + "' (tone or silent)");
    // The word keeps its spelling for the message and is lower-cased only for parsing. For 440Hz
    // the check accepts 435.6 to 444.4 Hz.
    const std::string word = words.token("a frequency such as 440Hz");
    const double wanted = frequencyNamed(lowerCase(word));
    return DeviceExpectation{
        name() + " sounding at " + word,
        [this, wanted] { return [this, wanted] { return std::abs(frequency() - wanted) <= kTolerance * wanted; }; },
        shownNow,
    };
}

}  // namespace sim
