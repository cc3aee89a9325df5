/*
 * Turns level changes on the segment and select nets into the time each pattern was lit per digit,
 * and picks the pattern a viewer would see. Each net change goes through update, which books the
 * elapsed time under the old levels before it reads the new ones. The readers, digits and pattern,
 * work out the picture at the clock's present time without changing that record. Between net
 * changes a single pending clock event announces the next moment the picture can change by itself.
 */
#include "sim/devices/seven_segment/seven_segment.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::uint8_t kDigitPatterns[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
// Clears bit 7, the point, so a digit reads the same with its point lit or dark.
constexpr std::uint8_t kSegmentsWithoutPoint = 0x7F;

}  // namespace

SevenSegmentDisplay::SevenSegmentDisplay(std::string name, Clock& clock, std::array<Terminal*, kSegments> segments,
                                         std::array<Terminal*, kDigits> selects)
    : Device(std::move(name)), clock_(clock), segments_(segments), selects_(selects) {
    const auto follow = [this](const Net::Change& change) { update(change.at); };
    for (unsigned n = 0; n < kSegments; ++n) nets_[n] = segments_[n]->net().changed.subscribe(follow);
    for (unsigned n = 0; n < kDigits; ++n) nets_[kSegments + n] = selects_[n]->net().changed.subscribe(follow);
    // Lines already high raise no change event, so their levels are read once here.
    segmentLevels_ = segmentsNow();
    for (unsigned n = 0; n < kDigits; ++n) digits_[n].selected = selects_[n]->high();
}

std::uint8_t SevenSegmentDisplay::segmentsNow() const {
    std::uint8_t levels = 0;
    for (unsigned n = 0; n < kSegments; ++n)
        if (segments_[n]->high()) levels |= static_cast<std::uint8_t>(1u << n);
    return levels;
}

SevenSegmentDisplay::~SevenSegmentDisplay() {
    // The pending event captures this, so it must not outlive the display.
    if (quietChange_) clock_.cancel(*quietChange_);
}

std::uint8_t SevenSegmentDisplay::longestLit(const LitTimes& lit) {
    // max_element keeps the first of equal times: the lowest pattern.
    const auto longest =
        std::max_element(lit.begin(), lit.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return longest == lit.end() ? 0 : longest->first;
}

SevenSegmentDisplay::LitTimes SevenSegmentDisplay::litSoFar(const Digit& digit, Time now) const {
    LitTimes lit = digit.before;
    for (const auto& [pattern, time] : digit.lit) lit[pattern] += time;
    // The stretch since the last change is not booked yet. It belongs to the pattern on the lines
    // now, which holds only for a digit that is still selected.
    if (now > lastChange_) lit[segmentLevels_] += now - lastChange_;
    return lit;
}

void SevenSegmentDisplay::update(Time at) {
    bool wasSelected = false, anySelected = false;
    for (Digit& d : digits_) {
        wasSelected |= d.selected;
        // segmentLevels_ still holds the levels from before this change, so the elapsed time goes
        // to the pattern that was lit during it. When several nets change at one moment, only the
        // first call books time.
        if (d.selected && at > lastChange_) d.lit[segmentLevels_] += at - lastChange_;
    }
    lastChange_ = at;
    for (const Terminal* select : selects_) anySelected |= select->high();
    // With no digit selected the segments change nothing the eye sees (other parts share them).
    if (!wasSelected && !anySelected) return;
    // The stored levels may be stale here, because changes made while no digit was selected
    // returned above without reading them.
    segmentLevels_ = segmentsNow();
    for (unsigned n = 0; n < kDigits; ++n) {
        Digit& d = digits_[n];
        const bool selected = selects_[n]->high();
        if (selected == d.selected) continue;
        if (selected) {
            // Here since is still the end of the previous selection. A gap of exactly kPersistence
            // keeps the old times.
            if (at - d.since > kPersistence) d.before.clear();  // it had gone dark meanwhile
        } else {
            d.shown = longestLit(d.lit);  // the selection ends: the eye keeps what it saw most
            d.before = std::move(d.lit);
        }
        d.lit.clear();
        d.selected = selected;
        d.since = at;
    }
    scheduleQuietChange(at);
}

std::optional<Time> SevenSegmentDisplay::nextQuietChange(Time now) const {
    std::optional<Time> next;
    const auto consider = [&next](Time when) { next = next ? std::min(*next, when) : when; };
    for (const Digit& d : digits_) {
        if (!d.selected) {
            // The digit goes dark only once more than kPersistence has passed, hence the extra
            // picosecond: deselected at 10 ms, it changes at 60 ms plus 1 ps. One already dark, or
            // showing nothing, has no change to come.
            if (d.shown != 0 && now - d.since <= kPersistence) consider(d.since + kPersistence + picoseconds(1));
            continue;
        }
        const LitTimes lit = litSoFar(d, now);
        const std::uint8_t leader = longestLit(lit);
        // The pattern now lit already leads and can only extend its lead while the lines hold
        // still.
        if (leader == segmentLevels_) continue;
        // The segments' pattern gains on the leader all the time; a tie goes to the lower pattern.
        const auto time = [&lit](std::uint8_t pattern) {
            const auto found = lit.find(pattern);
            return found == lit.end() ? Time{} : found->second;
        };
        // With 0x06 leading at 5 us and 0x5B now lit at 2 us, 0x5B is 3 us behind; as the higher
        // pattern it loses a tie, so it takes over after 3 us plus 1 ps. With the two swapped,
        // 0x06 wins the tie and takes over after exactly 3 us.
        const Time behind = time(leader) - time(segmentLevels_);
        consider(now + behind + picoseconds(segmentLevels_ < leader ? 0 : 1));
    }
    return next;
}

void SevenSegmentDisplay::scheduleQuietChange(Time now) {
    if (quietChange_) clock_.cancel(*quietChange_);
    quietChange_.reset();
    if (const auto when = nextQuietChange(now))
        quietChange_ = clock_.schedule(*when, [this, when = *when] {
            // This event has fired, so its id is dropped before scheduleQuietChange could try to
            // cancel it.
            quietChange_.reset();
            shownChanged.emit();
            scheduleQuietChange(when);
        });
}

std::uint8_t SevenSegmentDisplay::pattern(unsigned digit) const {
    // A digit number of kDigits or more throws std::out_of_range.
    const Digit& d = digits_.at(digit);
    const Time now = clock_.now();
    if (d.selected) return longestLit(litSoFar(d, now));
    return now - d.since > kPersistence ? 0 : d.shown;
}

std::string SevenSegmentDisplay::digits() const {
    std::string text;
    for (unsigned n = kDigits; n-- > 0;) {
        // A digit with only its point lit becomes 0 here and so reads as dark.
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
    // The check compares what is shown at the moment it runs, so digits shown only between two
    // checks do not count.
    return DeviceExpectation{
        "the display " + json::quote(wanted),
        [this, wanted] { return [this, wanted] { return digits() == wanted; }; },
        [this] { return ", it shows " + json::quote(digits()); },
    };
}

}  // namespace sim
