// thermal-view on thermal's console as boardsim prints it, piped in and from a file, and on a
// source it cannot open.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/process.h"

namespace {

using e2e::shellQuote;

const std::string kViewer = THERMAL_VIEW;

TEST(ThermalView, ShowsEachFrameBoardsimPrints) {
    const std::string dir = e2e::tempPath("frames");
    // About 2s to the first frame, then one a second: three frames in 5s, and the fourth cut off
    // by the end of the run in its twenty-third line.
    const e2e::ProcessResult r =
        e2e::runShell(shellQuote(BOARDSIM) + " --for 5s " + shellQuote(e2e::firmwareImage("thermal")) + " | " +
                      shellQuote(kViewer) + " --png " + shellQuote(dir) + " --scale 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frame 1: min "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 3: min "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("frame 4:"), std::string::npos) << r.out;
    // Frames that come through a pipe come as they are made: their rate is given from the second on.
    const std::size_t second = r.out.find("frame 2:");
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(0, second).find("frames/s"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames/s", second), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("thermal-view: 3 frames, 1 lines skipped, 22 rows of incomplete frames"), std::string::npos)
        << r.err;
    for (const char* name : {"frame-000001.png", "frame-000002.png", "frame-000003.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(dir) / name)) << name;
}

TEST(ThermalView, SkipsWhatIsNotAFrameRow) {
    const e2e::ProcessResult run = e2e::runBoardsim({"--for", "3500ms", e2e::firmwareImage("thermal")});
    ASSERT_EQ(run.status, 0);
    const std::string path = e2e::writeTempFile("console.txt", "garbage 12a45\n" + run.out + "\nboardsim: done\n");
    const e2e::ProcessResult r = e2e::runShell(shellQuote(kViewer) + " " + shellQuote(path));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frame 2: min "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("frames/s"), std::string::npos) << "a saved file has no frame rate: " << r.out;
    EXPECT_NE(r.err.find("2 frames, 3 lines skipped"), std::string::npos) << r.err;
}

TEST(ThermalView, RefusesWhatItCannotRead) {
    const e2e::ProcessResult missing = e2e::runShell(shellQuote(kViewer) + " /no/such/port");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot open /no/such/port: No such file or directory"), std::string::npos)
        << missing.err;
    const e2e::ProcessResult usage = e2e::runShell(shellQuote(kViewer) + " --scale 0 -");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("--scale takes 1 to 100"), std::string::npos) << usage.err;
}

}  // namespace
