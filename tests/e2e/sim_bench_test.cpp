// sim-bench on a firmware folder that holds only some of its images, as `make run` leaves it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/process.h"

namespace {

// Runs sim-bench through the shell three times: plain and with --reports on a folder holding
// lumapad's image alone, then on an empty folder. A missing image costs its own workloads and a
// note on stderr, while the run still ends with status 0; with no image at all the status is 2.
TEST(SimBench, SkipsTheImagesThatAreMissingWithANote) {
    const std::filesystem::path dir = e2e::tempPath("only-lumapad");
    std::filesystem::create_directories(dir);
    // Without copy options this throws if the target exists, so the folder must not already hold a
    // lumapad.elf.
    std::filesystem::copy_file(e2e::firmwareImage("lumapad"), dir / "lumapad.elf");
    const e2e::ProcessResult r = e2e::runShell(e2e::shellQuote(SIM_BENCH) + " " + e2e::shellQuote(dir) + " 0.01");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("lumapad idle at its prompt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("lumapad blinking, display"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("sample blink"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("sim-bench: skipping sample blink: no " + (dir / "sample.elf").string()), std::string::npos)
        << r.err;

    // Each workload plain and observed, as boardsim --coverage and --profile observe it.
    const e2e::ProcessResult observed =
        e2e::runShell(e2e::shellQuote(SIM_BENCH) + " --reports " + e2e::shellQuote(dir) + " 0.01");
    EXPECT_EQ(observed.status, 0) << observed.err;
    EXPECT_NE(observed.out.find("lumapad idle at its prompt"), std::string::npos) << observed.out;
    EXPECT_NE(observed.out.find("coverage and profile"), std::string::npos) << observed.out;

    // A second folder, because the lumapad.elf still in the first is enough for status 0.
    const std::filesystem::path empty = e2e::tempPath("no-images");
    std::filesystem::create_directories(empty);
    const e2e::ProcessResult none = e2e::runShell(e2e::shellQuote(SIM_BENCH) + " " + e2e::shellQuote(empty) + " 0.01");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no image to measure"), std::string::npos) << none.err;
}

}  // namespace
