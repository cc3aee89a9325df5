// i2c_eeprom end to end: the image on boardsim with a 24LC256 on I2C1 whose contents are kept in
// a file: each run counts itself in the EEPROM and finds the page it wrote, so a second run of
// the simulator says run 2; the file holds the chip's 32 KB; a file of the wrong size is refused,
// and without the EEPROM the program says that the bus is missing.
#include <gtest/gtest.h>

#include <string>

#include "process.h"

namespace {

const std::string kReport =
    "wrote 32 bytes at 0x100, write cycle over after 173 polls\r\n"
    "read back: the quick brown fox, page 256.\r\n"
    "match\r\n";

TEST(I2cEeprom, EachRunOfTheSimulatorCountsItselfInTheFile) {
    const std::string file = e2e::tempPath("eeprom.bin");
    const auto runOnce = [&] {
        return e2e::runBoardsim({"--i2c-eeprom", "I2C1=" + file, "--for", "100ms", e2e::firmwareImage("i2c_eeprom")});
    };
    const e2e::ProcessResult first = runOnce();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "24LC256 on I2C1, run 1\r\n" + kReport);
    const e2e::ProcessResult second = runOnce();
    EXPECT_EQ(second.out, "24LC256 on I2C1, run 2\r\n" + kReport);

    const std::string contents = e2e::readFile(file);
    ASSERT_EQ(contents.size(), 32768u);
    EXPECT_EQ(contents[0], '\x02') << "the run counter";
    EXPECT_EQ(contents.substr(0x100, 9), "the quick");
    EXPECT_EQ(contents[0x120], '\xFF') << "past the text: never written";
}

TEST(I2cEeprom, AFileOfTheWrongSizeIsRefusedBeforeTheRun) {
    const std::string file = e2e::writeTempFile("short.bin", std::string(1000, '\0'));
    const e2e::ProcessResult r =
        e2e::runBoardsim({"--i2c-eeprom", "I2C1=" + file, "--for", "100ms", e2e::firmwareImage("i2c_eeprom")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("1000 bytes, but the 24LC256 EEPROM holds 32768"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(e2e::readFile(file), std::string(1000, '\0')) << "left as it was";
}

TEST(I2cEeprom, WithoutTheEepromTheProgramFindsNoBus) {
    const e2e::ProcessResult r = e2e::runBoardsim({"--for", "100ms", e2e::firmwareImage("i2c_eeprom")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "no EEPROM on I2C1: its lines are not pulled up\r\n");
}

}  // namespace
