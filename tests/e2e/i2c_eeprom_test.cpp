// i2c_eeprom end to end: the image on boardsim with a 24LC256 on I2C1 whose contents are kept in
// a file: each run counts itself in the EEPROM and finds the page it wrote, so a second run of
// the simulator says run 2; the file holds the chip's 32 KB; a file of the wrong size is refused,
// and without the EEPROM the program says that the bus is missing.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "process.h"

namespace {

// The report after the run's line; the write cycle's polls as a pattern: each is about 25 us at
// 400 kHz, how many fit in 5 ms depends on the program's own cycles.
const std::regex kReport(
    "wrote 32 bytes at 0x100, write cycle over after (\\d+) polls\r\n"
    "read back: the quick brown fox, page 256.\r\n"
    "match\r\n");

// The run's number, with the report checked, and the polls the write cycle took.
void expectReport(const std::string& out, const std::string& run) {
    const std::string first = "24LC256 on I2C1, run " + run + "\r\n";
    ASSERT_EQ(out.substr(0, first.size()), first) << out;
    std::smatch report;
    const std::string rest = out.substr(first.size());
    ASSERT_TRUE(std::regex_match(rest, report, kReport)) << out;
    const int polls = std::stoi(report[1]);
    EXPECT_GT(polls, 1) << "the first poll falls in the write cycle";
    EXPECT_LE(polls, 200) << "no more than 5 ms of polls";
}

TEST(I2cEeprom, EachRunOfTheSimulatorCountsItselfInTheFile) {
    const std::string file = e2e::tempPath("eeprom.bin");
    const auto runOnce = [&] {
        return e2e::runBoardsim({"--i2c-eeprom", "I2C1=" + file, "--for", "100ms", e2e::firmwareImage("i2c_eeprom")});
    };
    const e2e::ProcessResult first = runOnce();
    EXPECT_EQ(first.status, 0) << first.err;
    expectReport(first.out, "1");
    const e2e::ProcessResult second = runOnce();
    expectReport(second.out, "2");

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
