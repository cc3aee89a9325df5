// The seven-segment display on the board's nets, driven by test parties the way a multiplexing
// program drives it: what a person would see of each digit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/board/board.h"
#include "sim/devices/seven_segment/seven_segment.h"

namespace sim {
namespace {

constexpr std::uint8_t kPatterns[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr Time kSelectToPattern = nanoseconds(300);  // a few instructions between the select and the pattern
constexpr Time kDigitTime = milliseconds(2);
constexpr Time kJustAfter = picoseconds(1);  // the least time there is between two moments

class SevenSegmentTest : public ::testing::Test {
protected:
    SevenSegmentTest() {
        for (unsigned n = 0; n < 8; ++n) segmentParty[n] = segment(n).attach("test segment");
        for (unsigned n = 0; n < 4; ++n) selectParty[n] = select(n).attach("test select");
        showSegments(0);
        selectOnly(-1);
    }

    Net& segment(unsigned n) { return board.net(PinId{'B', static_cast<std::uint8_t>(n)}); }
    Net& select(unsigned n) { return board.net(PinId{'A', static_cast<std::uint8_t>(4 + n)}); }

    void showSegments(std::uint8_t pattern) {
        for (unsigned n = 0; n < 8; ++n) segment(n).set(segmentParty[n], (pattern >> n & 1) ? Drive::High : Drive::Low);
    }
    // Select line of digit n high, the others low; -1 for none.
    void selectOnly(int digit) {
        for (unsigned n = 0; n < 4; ++n)
            select(n).set(selectParty[n], static_cast<int>(n) == digit ? Drive::High : Drive::Low);
    }
    // One refresh as lumapad does it, leftmost digit (select 3) first: the select, then a few
    // cycles later the pattern.
    void refresh(const int (&values)[4]) {
        for (int n = 0; n < 4; ++n) {
            selectOnly(3 - n);
            board.clock.advanceBy(kSelectToPattern);
            showSegments(kPatterns[values[n]]);
            board.clock.advanceBy(kDigitTime);
        }
    }

    Board board;
    SevenSegmentDisplay& display = board.device<SevenSegmentDisplay>("display");
    Net::Party segmentParty[8]{};
    Net::Party selectParty[4]{};
};

TEST_F(SevenSegmentTest, DarkUntilADigitIsSelected) {
    EXPECT_EQ(display.digits(), "    ");
    showSegments(kPatterns[8]);
    EXPECT_EQ(display.digits(), "    ");
}

TEST_F(SevenSegmentTest, MultiplexedDigitsShowWhatEachHeldForMostOfItsSelection) {
    for (int n = 0; n < 5; ++n) refresh({0, 1, 0, 4});
    EXPECT_EQ(display.digits(), "0104");
    refresh({9, 9, 0, 7});
    EXPECT_EQ(display.digits(), "9907");
}

TEST_F(SevenSegmentTest, ADigitRefreshedWithItsPatternReadsTheSameThroughout) {
    for (int n = 0; n < 3; ++n) refresh({0, 1, 0, 4});
    // Step through one more refresh, looking after every change of the lines and in between.
    const int values[] = {0, 1, 0, 4};
    for (int n = 0; n < 4; ++n) {
        selectOnly(3 - n);
        EXPECT_EQ(display.digits(), "0104") << "as digit " << n << " is selected";
        board.clock.advanceBy(kSelectToPattern);
        EXPECT_EQ(display.digits(), "0104") << "before digit " << n << " has its pattern";
        showSegments(kPatterns[values[n]]);
        board.clock.advanceBy(kDigitTime);
        EXPECT_EQ(display.digits(), "0104") << "at the end of digit " << n;
    }
}

TEST_F(SevenSegmentTest, ANewPatternShowsWhenItsSelectionEnds) {
    for (int n = 0; n < 3; ++n) refresh({0, 1, 0, 4});
    selectOnly(1);
    refresh({0, 1, 0, 5});
    EXPECT_EQ(display.digits(), "0104") << "the rightmost digit's first selection with 5 is still going on";
    selectOnly(-1);
    EXPECT_EQ(display.digits(), "0105");
}

TEST_F(SevenSegmentTest, ChangesBetweenChangesOfTheLinesAreToldWhenTheyHappen) {
    std::vector<std::pair<Time, std::string>> told;
    const Subscription listening =
        display.shownChanged.subscribe([&] { told.emplace_back(board.clock.now(), display.digits()); });
    const struct {
        const char* name;
        std::function<void()> drive;  // from the display dark at the time `from`
        Time after;                   // when the change comes, from `from`
        std::string before, then;     // what the display shows just before and from then
    } cases[] = {
        {"a digit fades",
         [&] {
             selectOnly(0);
             showSegments(kPatterns[7]);
             board.clock.advanceBy(kDigitTime);
             selectOnly(-1);
         },
         kDigitTime + SevenSegmentDisplay::kPersistence + kJustAfter, "   7", "    "},
        {"a pattern held selected overtakes the one before it",
         [&] {
             selectOnly(0);
             showSegments(kPatterns[2]);  // 0x5B: the new pattern is the lower one, so a tie is its
             board.clock.advanceBy(kDigitTime);
             showSegments(kPatterns[1]);
         },
         2 * kDigitTime, "   2", "   1"},
        {"a higher pattern must lead, not tie",
         [&] {
             selectOnly(0);
             showSegments(kPatterns[1]);
             board.clock.advanceBy(kDigitTime);
             showSegments(kPatterns[2]);
         },
         2 * kDigitTime + kJustAfter, "   1", "   2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectOnly(-1);
        showSegments(0);
        board.clock.advanceBy(milliseconds(100));  // every digit dark, every change told
        const Time from = board.clock.now();
        c.drive();
        told.clear();  // the digit lighting up as the drive begins
        board.clock.advanceTo(from + c.after - kJustAfter);
        EXPECT_EQ(display.digits(), c.before);
        EXPECT_TRUE(told.empty());
        board.clock.advanceTo(from + c.after);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], std::make_pair(from + c.after, c.then));
    }
}

TEST_F(SevenSegmentTest, DigitsNotSelectedForLongerThanPersistenceGoDark) {
    refresh({4, 2, 0, 5});
    board.clock.advanceBy(milliseconds(40));
    EXPECT_EQ(display.digits(), "4205") << "within the eye's persistence";
    board.clock.advanceBy(milliseconds(20));
    EXPECT_EQ(display.digits(), "   5") << "only the colour digit stays selected";
}

TEST_F(SevenSegmentTest, PatternsThatAreNoDigitAndThePoint) {
    selectOnly(0);
    showSegments(0x77);  // an A
    board.clock.advanceBy(kDigitTime);
    EXPECT_EQ(display.digits(), "   ?");
    showSegments(kPatterns[3] | 0x80);  // with the point lit
    board.clock.advanceBy(milliseconds(10));
    EXPECT_EQ(display.digits(), "   3");
    EXPECT_EQ(display.pattern(0), kPatterns[3] | 0x80);
    showSegments(0);
    board.clock.advanceBy(milliseconds(20));
    EXPECT_EQ(display.digits(), "    ") << "a selected digit with no segment lit";
}

}  // namespace
}  // namespace sim
