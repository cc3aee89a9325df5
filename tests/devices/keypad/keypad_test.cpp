// The keypad on the board's nets: a pressed key joins its row line to its column line, whatever
// drives them, with test parties standing in for the chip's pins.
#include <gtest/gtest.h>

#include <stdexcept>

#include "sim/board/board.h"
#include "sim/devices/keypad/keypad.h"

namespace sim {
namespace {

class KeypadTest : public ::testing::Test {
protected:
    KeypadTest() {
        for (unsigned n = 0; n < 4; ++n) {
            rowParty[n] = row(n).attach("test row");
            columnParty[n] = column(n).attach("test column");
            column(n).set(columnParty[n], Drive::PullUp);  // the inputs' pull-ups
            row(n).set(rowParty[n], Drive::High);          // rows driven, none selected
        }
    }

    Net& row(unsigned n) { return board.net(PinId{'E', static_cast<std::uint8_t>(n)}); }
    Net& column(unsigned n) { return board.net(PinId{'C', static_cast<std::uint8_t>(4 + n)}); }
    void driveRow(unsigned n, Drive d) { row(n).set(rowParty[n], d); }
    // Column levels as a bit mask, column 0 in bit 0.
    unsigned highColumns() {
        unsigned bits = 0;
        for (unsigned n = 0; n < 4; ++n)
            if (column(n).high()) bits |= 1u << n;
        return bits;
    }

    Board board;
    Keypad& keypad = board.device<Keypad>("keypad");
    Net::Party rowParty[4]{};
    Net::Party columnParty[4]{};
};

TEST_F(KeypadTest, PressedKeyPullsItsColumnToTheSelectedRow) {
    EXPECT_EQ(highColumns(), 0xFu);
    keypad.press("6");  // row 1, column 2
    EXPECT_EQ(highColumns(), 0xFu) << "row 1 not selected";
    driveRow(1, Drive::Low);
    EXPECT_EQ(highColumns(), 0xBu);
    EXPECT_FALSE(column(2).contended());
    driveRow(1, Drive::High);
    EXPECT_EQ(highColumns(), 0xFu);
    driveRow(1, Drive::Low);
    keypad.release("6");
    EXPECT_EQ(highColumns(), 0xFu);
    EXPECT_EQ(keypad.pressedKeys(), "");
}

TEST_F(KeypadTest, TwoKeysOfOneRowPullBothColumns) {
    keypad.press("*");
    keypad.press("#");  // row 3, columns 0 and 2
    EXPECT_EQ(keypad.pressedKeys(), "* #");
    driveRow(3, Drive::Low);
    EXPECT_EQ(highColumns(), 0xAu);
}

TEST_F(KeypadTest, TwoKeysOfOneColumnJoinTwoDrivenRowsInContention) {
    keypad.press("1");
    keypad.press("4");  // rows 0 and 1, column 0
    driveRow(0, Drive::Low);
    EXPECT_TRUE(row(0).contended());
    EXPECT_TRUE(row(1).contended()) << "row 1 drives high into row 0's low";
    EXPECT_FALSE(row(1).high());
    EXPECT_FALSE(column(0).high());
    keypad.release("4");
    EXPECT_FALSE(row(1).contended());
    EXPECT_TRUE(row(1).high());
}

TEST_F(KeypadTest, KeyBridgingADrivenRowToADrivenColumnIsContention) {
    column(3).set(columnParty[3], Drive::High);  // a column pin set up as an output
    keypad.press("B");                           // row 1, column 3
    driveRow(1, Drive::Low);
    EXPECT_TRUE(column(3).contended());
    EXPECT_TRUE(row(1).contended());
    EXPECT_FALSE(board.contentions().empty());
}

TEST_F(KeypadTest, KeysUndrivenOrFloatingPassNothing) {
    driveRow(0, Drive::None);
    column(0).set(columnParty[0], Drive::None);
    keypad.press("1");
    EXPECT_EQ(row(0).level(), Level::Floating);
    EXPECT_EQ(column(0).level(), Level::Floating);
    EXPECT_TRUE(keypad.pressed("1"));
    EXPECT_FALSE(keypad.pressed("2"));
}

TEST_F(KeypadTest, UnknownLabelsAreRefused) {
    for (const char* label : {"E", "10", "", "a"}) EXPECT_THROW(keypad.press(label), std::invalid_argument) << label;
}

}  // namespace
}  // namespace sim
