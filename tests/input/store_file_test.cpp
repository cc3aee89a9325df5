// The files that keep a memory across runs: what is saved loads back, the permissions a user's
// file gets, and each way a file can be unsound refused with its reason.
#include "sim/input/store_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace sim {
namespace {

// Saves a small payload through StoreFile, then reads the raw bytes back to check the layout, or
// rewrites them with one fault and expects load to throw. The fixture gives each test a fresh
// folder, named after the process so that parallel runs don't collide, and removes it afterwards.
// Tests can therefore count the folder's entries to prove that no stray file remains.
class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "store-file-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string contents(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void overwrite(const std::string& file, const std::string& bytes) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string dir_;
};

const std::vector<std::uint8_t> kPayload{1, 2, 3, 4, 5, 6, 7, 8};

TEST_F(StoreFileTest, WhatIsSavedLoadsBackAndAMissingFileIsNone) {
    const StoreFile store(path("m.flash"), "flash", kPayload.size());
    EXPECT_FALSE(store.load());
    store.save(kPayload);
    EXPECT_EQ(store.load(), kPayload);
    EXPECT_EQ(contents(store.path()).size(), StoreFile::kHeaderBytes + kPayload.size());
    // The file opens with the eight letters BOARDSIM, then the kind from offset 8: 8 + 5
    // characters for "flash".
    EXPECT_EQ(contents(store.path()).substr(0, 13), std::string("BOARDSIMflash"));
    struct stat info {};
    ASSERT_EQ(::stat(store.path().c_str(), &info), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the file must have mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(StoreFileTest, UnsoundFilesAreRefusedWithTheirReason) {
    const StoreFile store(path("m.eeprom"), "EEPROM", kPayload.size());
    store.save(kPayload);
    const std::string sound = contents(store.path());
    // Works on a copy, so a case differs from the sound file in one byte. The new value must
    // differ from the old: payload byte 3 holds 4 before it becomes 0x7F.
    const auto changed = [&](std::size_t at, char to) {
        std::string bytes = sound;
        bytes[at] = to;
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        // Cutting the first byte also spoils the magic, yet the size is the reason expected: it is
        // checked first.
        const char* reason;
    } cases[] = {
        {"a byte short", sound.substr(1), "it has 35 bytes, one holds 36"},
        {"another magic", changed(0, 'X'), "not a memory file of boardsim"},
        {"another kind", changed(8, 'F'), "holds another memory than EEPROM"},
        {"another version", changed(16, 2), "written by another version of boardsim (format 2)"},
        {"a header size that does not fit", changed(20, 9), "its header gives another size"},
        {"a payload byte changed", changed(StoreFile::kHeaderBytes + 3, 0x7F), "damaged: its checksum does not match"},
        {"a checksum byte changed", changed(24, 0), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overwrite(store.path(), c.bytes);
        try {
            store.load();
            ADD_FAILURE() << "loaded";
        } catch (const StoreFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            // rfind from position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(store.path(), 0), 0u) << "names the file first";
        }
    }
    EXPECT_THROW(StoreFile(dir_, "flash", 8).load(), StoreFileError) << "a directory";
}

TEST_F(StoreFileTest, ASaveThatCannotBeMadeSaysSoAndLeavesNothing) {
    const StoreFile store(path("missing-folder/m.flash"), "flash", kPayload.size());
    EXPECT_THROW(store.save(kPayload), StoreFileError);
    // Zero entries means that save neither created the missing folder nor left a partial file in
    // its parent.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 0);
}

}  // namespace
}  // namespace sim
