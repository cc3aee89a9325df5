// The SPI flash's array kept in a file: a count of boots in it survives a reset and a restart,
// through the API and through boardsim; a file of another size is refused before the run; and a
// run killed while it programs leaves the file whole, as the last completed program left it.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board_file.h"
#include "sim/input/store_file.h"

namespace sim {
namespace {

constexpr std::size_t kFlashBytes = 64 * 1024;
constexpr std::size_t kPageBytes = 256;
constexpr std::size_t kPages = kFlashBytes / kPageBytes;
constexpr Time kBootTime = milliseconds(200);

// The board with the flash on SSI0's lines.
const std::string kBoardFile = std::string(PROJECT_SOURCE_DIR) + "/boards/ssi0-parts.json";

Simulation::Options withFlashIn(const std::string& path) {
    return {.board = std::make_shared<const Wiring>(loadBoardFile(kBoardFile)), .spiFlashFile = path};
}

TEST(SpiFlashFile, TheBootCountSurvivesAResetAndARestart) {
    const std::string path = e2e::tempPath("boots.bin");
    {
        Simulation sim(e2e::firmwareImage("spi_flash_boots"), withFlashIn(path));
        ASSERT_TRUE(sim.waitForOutput("boot 1\r\n", kBootTime));
        sim.reset();
        ASSERT_TRUE(sim.waitForOutput("boot 2\r\n", kBootTime)) << sim.consoleOutput();
    }
    {
        Simulation again(e2e::firmwareImage("spi_flash_boots"), withFlashIn(path));
        EXPECT_TRUE(again.waitForOutput("boot 3\r\n", kBootTime)) << again.consoleOutput();
    }
    const e2e::ProcessResult run = e2e::runBoardsim(
        {"--board", kBoardFile, "--spi-flash-file", path, "--for", "100ms", e2e::firmwareImage("spi_flash_boots")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "boot 4\r\n");
    const std::string kept = e2e::readFile(path).substr(StoreFile::kHeaderBytes);
    ASSERT_EQ(kept.size(), kFlashBytes);
    EXPECT_EQ(kept[0], 4);
}

TEST(SpiFlashFile, ABoardWithoutTheFlashOrAFileOfAnotherSizeIsRefusedBeforeTheRun) {
    const e2e::ProcessResult noFlash = e2e::runBoardsim(
        {"--spi-flash-file", e2e::tempPath("unused.bin"), "--for", "1ms", e2e::firmwareImage("sample")});
    EXPECT_EQ(noFlash.status, 2);
    EXPECT_NE(noFlash.err.find("the board has no SPI flash"), std::string::npos) << noFlash.err;

    const std::string path = e2e::writeTempFile("short.bin", std::string(1000, '\xFF'));
    const e2e::ProcessResult run = e2e::runBoardsim(
        {"--board", kBoardFile, "--spi-flash-file", path, "--for", "100ms", e2e::firmwareImage("spi_flash_boots")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "") << "the firmware never ran";
    EXPECT_NE(run.err.find("not a SPIflash file of this chip: it has 1000 bytes"), std::string::npos) << run.err;
    EXPECT_EQ(e2e::readFile(path).size(), 1000u) << "the file left as it was";
}

TEST(SpiFlashFile, ARunKilledWhileItProgramsLeavesTheFileWhole) {
    const std::string path = e2e::tempPath("killed.bin");
    e2e::BackgroundBoardsim run(
        {"--board", kBoardFile, "--spi-flash-file", path, "--for", "10s", e2e::firmwareImage("spi_flash_boots")});
    for (int n = 0; n < 2000 && run.outputSoFar().find("boot 1") == std::string::npos; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.signal(SIGKILL);
    run.wait();
    const std::string file = e2e::readFile(path);
    ASSERT_EQ(file.size(), StoreFile::kHeaderBytes + kFlashBytes);
    EXPECT_NO_THROW(StoreFile(path, "SPIflash", kFlashBytes).load()) << "a sound file, its checksum right";
    const std::string kept = file.substr(StoreFile::kHeaderBytes);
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
