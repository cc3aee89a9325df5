// The SPI flash's array kept in a file: a count of boots in it survives a reset and a restart,
// through the API and through boardsim; a file of another size is refused before the run; and a
// run killed while it programs leaves the file whole, as the last completed program left it.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "process.h"
#include "sim/api/simulation.h"

namespace sim {
namespace {

constexpr std::size_t kFlashBytes = 64 * 1024;
constexpr std::size_t kPageBytes = 256;
constexpr std::size_t kPages = kFlashBytes / kPageBytes;
constexpr Cycles kBootTime = milliseconds(200);

TEST(SpiFlashFile, TheBootCountSurvivesAResetAndARestart) {
    const std::string path = e2e::tempPath("boots.bin");
    {
        Simulation sim(e2e::firmwareImage("spi_flash_boots"), {.spiFlashFile = path});
        ASSERT_TRUE(sim.waitForOutput("boot 1\r\n", kBootTime));
        sim.reset();
        ASSERT_TRUE(sim.waitForOutput("boot 2\r\n", kBootTime)) << sim.consoleOutput();
    }
    {
        Simulation again(e2e::firmwareImage("spi_flash_boots"), {.spiFlashFile = path});
        EXPECT_TRUE(again.waitForOutput("boot 3\r\n", kBootTime)) << again.consoleOutput();
    }
    const e2e::ProcessResult run =
        e2e::runBoardsim({"--spi-flash-file", path, "--for", "100ms", e2e::firmwareImage("spi_flash_boots")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "boot 4\r\n");
    const std::string kept = e2e::readFile(path);
    ASSERT_EQ(kept.size(), kFlashBytes);
    EXPECT_EQ(kept[0], 4);
}

TEST(SpiFlashFile, AFileOfAnotherSizeIsRefusedBeforeTheRun) {
    const std::string path = e2e::writeTempFile("short.bin", std::string(1000, '\xFF'));
    const e2e::ProcessResult run =
        e2e::runBoardsim({"--spi-flash-file", path, "--for", "100ms", e2e::firmwareImage("spi_flash_boots")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "") << "the firmware never ran";
    EXPECT_NE(run.err.find("1000 bytes where an SPI flash file holds 65536"), std::string::npos) << run.err;
    EXPECT_EQ(e2e::readFile(path).size(), 1000u) << "the file left as it was";
}

TEST(SpiFlashFile, ARunKilledWhileItProgramsLeavesTheFileWhole) {
    const std::string path = e2e::tempPath("killed.bin");
    e2e::BackgroundBoardsim run({"--spi-flash-file", path, "--for", "10s", e2e::firmwareImage("spi_flash_boots")});
    for (int n = 0; n < 2000 && run.outputSoFar().find("boot 1") == std::string::npos; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.signal(SIGKILL);
    run.wait();
    const std::string kept = e2e::readFile(path);
    ASSERT_EQ(kept.size(), kFlashBytes);
    EXPECT_EQ(kept[0], 1);
    // Pages 1 to 255 are programmed in order: the file holds a run of them, then erased pages.
    std::size_t programmed = 1;
    while (programmed < kPages && kept[programmed * kPageBytes] == static_cast<char>(programmed)) ++programmed;
    for (std::size_t page = 1; page < kPages; ++page) {
        const std::string expected(kPageBytes, page < programmed ? static_cast<char>(page) : '\xFF');
        EXPECT_EQ(kept.substr(page * kPageBytes, kPageBytes), expected) << "page " << page << " of " << programmed;
    }
}

}  // namespace
}  // namespace sim
