// A memory kept in a file: read back as written, a missing file told apart, a file of another
// size or kind refused with its path and sizes, and a write that leaves no temporary file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "sim/input/kept_file.h"

namespace sim {
namespace {

class KeptFileTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kept_file_test_" + std::to_string(::getpid()));
    const std::string path = (dir / "memory.bin").string();
};

TEST_F(KeptFileTest, WhatIsWrittenIsReadBack) {
    EXPECT_EQ(readKeptFile(path, 4, "memory file"), std::nullopt);
    writeKeptFile(path, std::string("\x00\x01\xFE\xFF", 4), "memory file");
    EXPECT_EQ(readKeptFile(path, 4, "memory file"), std::string("\x00\x01\xFE\xFF", 4));
    writeKeptFile(path, "abcd", "memory file");
    EXPECT_EQ(readKeptFile(path, 4, "memory file"), "abcd");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "the temporary file renamed";
}

TEST_F(KeptFileTest, AFileThatIsNotTheMemorysIsRefused) {
    std::ofstream(path) << "too long";
    try {
        readKeptFile(path, 4, "memory file");
        ADD_FAILURE() << "taken";
    } catch (const KeptFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path + ": 8 bytes where an memory file holds 4 (a file of another part, or a damaged one)");
    }
    EXPECT_THROW(readKeptFile(dir.string(), 4, "memory file"), KeptFileError);
    EXPECT_THROW(writeKeptFile((dir / "no such folder" / "m.bin").string(), "abcd", "memory file"), KeptFileError);
}

}  // namespace
}  // namespace sim
