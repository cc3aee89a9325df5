#include "sim/devices/seven_segment/seven_segment.h"

#include <stdexcept>

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kDigitPatterns[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr std::uint8_t kSegmentsWithoutPoint = 0x7F;

}  // namespace

SevenSegmentDisplay::SevenSegmentDisplay(std::string name, Clock& clock, std::array<Terminal*, kSegments> segments,
                                         std::array<Terminal*, kDigits> selects)
    : Device(std::move(name)), clock_(clock), segments_(segments), selects_(selects) {
    const auto follow = [this](const Net::Change& change) { update(change.at); };
    for (unsigned n = 0; n < kSegments; ++n) nets_[n] = segments_[n]->net().changed.subscribe(follow);
    for (unsigned n = 0; n < kDigits; ++n) nets_[kSegments + n] = selects_[n]->net().changed.subscribe(follow);
    segmentLevels_ = segmentsNow();
    for (unsigned n = 0; n < kDigits; ++n) digits_[n].selected = selects_[n]->high();
}

std::uint8_t SevenSegmentDisplay::segmentsNow() const {
    std::uint8_t levels = 0;
    for (unsigned n = 0; n < kSegments; ++n)
        if (segments_[n]->high()) levels |= static_cast<std::uint8_t>(1u << n);
    return levels;
}

std::uint8_t SevenSegmentDisplay::longestLit(const Digit& digit) {
    const auto longest = std::max_element(digit.lit.begin(), digit.lit.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    return longest == digit.lit.end() ? 0 : longest->first;
}

void SevenSegmentDisplay::update(Cycles at) {
    for (Digit& d : digits_)
        if (d.selected && at > lastChange_) d.lit[segmentLevels_] += at - lastChange_;
    lastChange_ = at;
    segmentLevels_ = segmentsNow();
    for (unsigned n = 0; n < kDigits; ++n) {
        Digit& d = digits_[n];
        const bool selected = selects_[n]->high();
        if (selected == d.selected) continue;
        if (!selected) d.shown = longestLit(d);  // the selection ends: the eye keeps what it saw most
        d.lit.clear();
        d.selected = selected;
        d.since = at;
    }
}

std::uint8_t SevenSegmentDisplay::pattern(unsigned digit) const {
    const Digit& d = digits_.at(digit);
    const Cycles now = clock_.now();
    if (d.selected) {
        // The selection so far, with the stretch since the last change.
        Digit sofar = d;
        if (now > lastChange_) sofar.lit[segmentLevels_] += now - lastChange_;
        return longestLit(sofar);
    }
    return now - d.since > kPersistence ? 0 : d.shown;
}

std::string SevenSegmentDisplay::digits() const {
    std::string text;
    for (unsigned n = kDigits; n-- > 0;) {
        const std::uint8_t p = pattern(n) & kSegmentsWithoutPoint;
        const auto* found = std::find(std::begin(kDigitPatterns), std::end(kDigitPatterns), p);
        text += p == 0                              ? ' '
                : found != std::end(kDigitPatterns) ? static_cast<char>('0' + (found - kDigitPatterns))
                                                    : '?';
    }
    return text;
}

void SevenSegmentDisplay::writeState(json::Object& state) const { state.add("display", digits()); }

std::string SevenSegmentDisplay::status(bool) const {
    // A display nothing has lit yet takes no room on the line (most images do not drive it).
    const std::string shown = digits();
    return shown.find_first_not_of(' ') == std::string::npos ? std::string{} : "display " + shown;
}

std::optional<DeviceExpectation> SevenSegmentDisplay::parseExpectation(std::string_view what, StepWords& words) {
    if (what != "display") return std::nullopt;
    const std::string wanted = words.quoted("the display digits");
    // What the display can show: a digit, a space for a dark one, '?' for a pattern that is none.
    if (wanted.size() != kDigits || wanted.find_first_not_of("0123456789 ?") != std::string::npos)
        throw std::invalid_argument("the display shows " + std::to_string(kDigits) + " characters, each a digit, " +
                                    "a space for a dark one or ? for another pattern, not " + json::quote(wanted));
    return DeviceExpectation{
        "the display " + json::quote(wanted),
        [this, wanted] { return [this, wanted] { return digits() == wanted; }; },
        [this] { return ", it shows " + json::quote(digits()); },
    };
}

}  // namespace sim
