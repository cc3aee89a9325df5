// The PCD8544 LCD: nothing taken before its first reset, the instruction sets, display data with
// both addressing modes, D/C and SCE as the interface reads them, the display modes, and the
// glass read as text, as pixels and as block characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inc/font5x7.h"
#include "sim/devices/pcd8544/pcd8544.h"
#include "tests/devices/spi/spi_bench.h"

namespace sim {
namespace {

constexpr std::uint8_t kFunctionSetOn = 0x20;        // PD 0, V 0, H 0
constexpr std::uint8_t kFunctionSetVertical = 0x22;  // V 1
constexpr std::uint8_t kFunctionSetExtended = 0x21;  // H 1
constexpr std::uint8_t kDisplayNormal = 0x0C;

// The fixture plays the bus master by hand: the pins move only when a helper moves them, so each
// test decides exactly when RES, SCE and D/C change relative to the clock edges.
class Pcd8544Test : public ::testing::Test {
protected:
    void reset() {
        bench.low(res);
        bench.high(res);
    }
    void commands(const std::vector<std::uint8_t>& bytes) { send(bytes, false); }
    void data(const std::vector<std::uint8_t>& bytes) { send(bytes, true); }
    // D/C is settled before SCE falls and held for the whole transfer, so all the bytes of one
    // call are taken as the same kind. SCE rising ends the transaction, and the next call starts
    // on a byte boundary.
    void send(const std::vector<std::uint8_t>& bytes, bool isData) {
        bench.set(dc, isData ? Drive::High : Drive::Low);
        bench.low(sce);
        bench.transfer(bytes);
        bench.high(sce);
    }
    // Reset, powered up, normal display, address 0,0.
    void ready() {
        reset();
        // The order matters because the same byte means different things in the two instruction
        // sets. With H = 1, 0xBF sets Vop to 0x3F; with H = 0 it would set X to 63. kFunctionSetOn
        // returns to H = 0 before the display mode is sent.
        commands({kFunctionSetExtended, 0xBF, 0x04, 0x14, kFunctionSetOn, kDisplayNormal});
    }
    // A character takes six columns, five from the glyph and one blank, so "Hello, LCD!" fills
    // columns 0 to 65. Each character is a transaction of its own; the controller's address
    // carries on from one to the next.
    void write(const std::string& text) {
        for (const char c : text) {
            const std::uint8_t* glyph = fontGlyph(c);
            data({glyph[0], glyph[1], glyph[2], glyph[3], glyph[4], 0});
        }
    }

    test::SpiBench bench;
    Terminal& sce = bench.terminal("SCE", Drive::High);
    Terminal& dc = bench.terminal("D/C", Drive::Low);
    Terminal& res = bench.terminal("RES", Drive::High);
    Pcd8544 lcd{"LCD", bench.bus, sce, dc, res};
};

TEST_F(Pcd8544Test, NothingIsTakenBeforeTheFirstReset) {
    // Taken, these two would clear power-down and turn the display on, so the poweredDown() check
    // below shows that they were ignored.
    commands({kFunctionSetOn, kDisplayNormal});
    data({0xFF});
    EXPECT_TRUE(lcd.poweredDown());
    EXPECT_EQ(lcd.memory(0, 0), 0);
    EXPECT_TRUE(lcd.picture().empty()) << "never powered up: nothing to draw";
    ready();
    data({0xFF});
    EXPECT_EQ(lcd.memory(0, 0), 0xFF);
    EXPECT_EQ(lcd.picture().size(), Pcd8544::kRows / 2);
}

TEST_F(Pcd8544Test, ResetPutsTheControllerBackButKeepsTheMemory) {
    ready();
    commands({0x80 | 40, 0x40 | 3});
    // After this byte X stands at 41 and Y at 3, so the zeros expected after the reset are a real
    // change. Bit 0 of bank 3 is pixel row 3 * 8 = 24, which stays set in memory while pixel(40,
    // 24) reads false.
    data({0x81});
    commands({kFunctionSetVertical});
    reset();
    EXPECT_TRUE(lcd.poweredDown());
    EXPECT_EQ(lcd.mode(), Pcd8544::Mode::Blank);
    EXPECT_EQ(lcd.x(), 0u);
    EXPECT_EQ(lcd.y(), 0u);
    EXPECT_EQ(lcd.contrast(), 0u);
    EXPECT_EQ(lcd.memory(40, 3), 0x81);
    EXPECT_FALSE(lcd.pixel(40, 24)) << "power-down shows nothing";
    // RES is held low here without a release, unlike in reset().
    bench.low(res);
    commands({kFunctionSetOn});
    EXPECT_TRUE(lcd.poweredDown()) << "nothing is taken while RES is low";
}

TEST_F(Pcd8544Test, TheExtendedSetAndItsSettings) {
    reset();
    commands({kFunctionSetExtended, 0x80 | 0x3F, 0x04 | 2, 0x10 | 4});
    EXPECT_EQ(lcd.contrast(), 0x3Fu);
    commands({0x80 | 10});  // with H = 1 this is Vop again, not set X
    EXPECT_EQ(lcd.contrast(), 10u);
    EXPECT_EQ(lcd.x(), 0u);
    // The byte 0x8A, which set Vop to 10 a moment ago, now sets X to 10. Vop keeps its value
    // across the change of instruction set.
    commands({kFunctionSetOn, 0x80 | 10});
    EXPECT_EQ(lcd.x(), 10u);
    EXPECT_EQ(lcd.contrast(), 10u);
}

TEST_F(Pcd8544Test, DisplayModesOfTheGlass) {
    ready();
    // Half the column is lit, so each mode gives a different result: inverse turns 0x0F into 0xF0,
    // while blank and all-on ignore the memory.
    data({0x0F});
    struct ModeCase {
        std::uint8_t command;
        Pcd8544::Mode mode;
        std::uint8_t shown;  // column 0 of bank 0
    };
    const ModeCase cases[] = {
        {0x08, Pcd8544::Mode::Blank, 0x00},
        {0x0C, Pcd8544::Mode::Normal, 0x0F},
        {0x09, Pcd8544::Mode::AllOn, 0xFF},
        {0x0D, Pcd8544::Mode::Inverse, 0xF0},
    };
    for (const ModeCase& c : cases) {
        commands({c.command});
        EXPECT_EQ(lcd.mode(), c.mode);
        EXPECT_EQ(lcd.shownColumn(0, 0), c.shown) << "command 0x" << std::hex << int{c.command};
    }
    // The last mode was inverse, which would still show 0xF0, so a zero column means power-down
    // overrides the mode.
    commands({0x24});  // power-down
    EXPECT_EQ(lcd.shownColumn(0, 0), 0);
}

TEST_F(Pcd8544Test, DataMovesAlongTheBankOrDownTheColumnAndWraps) {
    ready();
    // Column 83 of bank 5 is the last byte of the memory, so the second data byte has to wrap.
    commands({0x80 | 83, 0x40 | 5});
    data({0x11, 0x22});
    EXPECT_EQ(lcd.memory(83, 5), 0x11);
    EXPECT_EQ(lcd.memory(0, 0), 0x22) << "horizontal addressing wraps to the start";
    commands({kFunctionSetVertical, 0x80 | 7, 0x40 | 4});
    // From (7, 4) the bytes go to banks 4 and 5 of column 7, then to bank 0 of column 8, which
    // leaves the address at (8, 1).
    data({0x33, 0x44, 0x55});
    EXPECT_EQ(lcd.memory(7, 4), 0x33);
    EXPECT_EQ(lcd.memory(7, 5), 0x44);
    EXPECT_EQ(lcd.memory(8, 0), 0x55) << "vertical addressing goes on at the next column's top";
    EXPECT_EQ(lcd.x(), 8u);
    EXPECT_EQ(lcd.y(), 1u);
    commands({0x80 | 84, 0x40 | 6});  // past the memory: not taken
    EXPECT_EQ(lcd.x(), 8u);
    EXPECT_EQ(lcd.y(), 1u);
}

TEST_F(Pcd8544Test, DcIsReadWithTheLastBitAndSceDropsAByteCutShort) {
    ready();
    bench.low(sce);
    bench.set(dc, Drive::Low);
    bench.clockBits(7);
    bench.set(dc, Drive::High);  // raised just before the eighth bit: data
    bench.clockBits(1);
    EXPECT_EQ(lcd.memory(0, 0), 0x00);
    // Memory would read 0 either way, as the byte is all zeros. Only X moving on tells that it was
    // taken as data.
    EXPECT_EQ(lcd.x(), 1u) << "the byte counted as data";
    bench.clockBits(4);
    bench.high(sce);  // four bits dropped
    bench.low(sce);
    // Had the four earlier bits been kept, they would have joined the upper half of 0xA5 and
    // stored 0x0A in column 1.
    bench.transfer(0xA5);
    bench.high(sce);
    EXPECT_EQ(lcd.memory(1, 0), 0xA5);
}

TEST_F(Pcd8544Test, TheGlassReadsAsTextInTheKitsFont) {
    ready();
    write("Hello, LCD!");
    commands({0x80, 0x40 | 2});
    write("12:34");
    EXPECT_EQ(lcd.text(0), "Hello, LCD!");
    EXPECT_EQ(lcd.text(1), "");
    EXPECT_EQ(lcd.text(2), "12:34");
    // Starting at column 3, the glyph covers columns 3 to 7 and straddles the cells 0 to 5 and 6
    // to 11. Each cell holds a part that matches no glyph, hence two question marks.
    commands({0x80 | 3, 0x40 | 4});  // off the cell grid: no glyph where the cells are
    write("A");
    EXPECT_EQ(lcd.text(4), "??");
}

TEST_F(Pcd8544Test, ThePictureUsesOneBlockCharacterForFourPixels) {
    ready();
    data({0x01, 0x03});  // (0,0); (1,0) and (1,1)
    const std::vector<std::string> rows = lcd.picture();
    ASSERT_EQ(rows.size(), 24u);
    // The block character is three bytes long in UTF-8, so the second character of the row starts
    // at byte 3.
    EXPECT_EQ(rows[0].substr(0, 3), "\u259C") << "upper left, upper right, lower right";
    EXPECT_EQ(rows[0].substr(3, 1), " ");
    EXPECT_EQ(rows[23], std::string(42, ' '));
}

}  // namespace
}  // namespace sim
