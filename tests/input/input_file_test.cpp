// Reading the files the user names: only regular files within the limit, each refusal with its
// reason; and the user's text shown safely inside messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "sim/input/input_file.h"
#include "sim/input/user_text.h"

namespace sim {
namespace {

class InputFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "input-file-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& contents) const {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    std::string dir_;
};

TEST_F(InputFile, ReadsARegularFileUpToTheLimit) {
    const std::string contents("ab\0cd", 5);
    EXPECT_EQ(readInputFile(file("five", contents), 5, "test file"), contents);
    EXPECT_EQ(readInputFile(file("empty", ""), 5, "test file"), "");
}

TEST_F(InputFile, RefusesWhatIsNoRegularFileOrTooLarge) {
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening it must not wait for one
    const std::string unreadable = file("unreadable", "x");
    ::chmod(unreadable.c_str(), 0);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir_ + "/missing", dir_ + "/missing: cannot open the test file: No such file or directory"},
        {dir_, dir_ + ": a directory, not a regular file"},
        {fifo, fifo + ": a FIFO, not a regular file"},
        {"/dev/zero", "/dev/zero: a character device, not a regular file"},
        {file("six", "123456"), dir_ + "/six: 6 bytes, larger than any test file (at most 5)"},
        {std::string(dir_ + "/\x1b[2J\n"), dir_ + "/\\x1b[2J\\x0a: cannot open the test file"},
    };
    for (const auto& c : cases) {
        try {
            readInputFile(c.path, 5, "test file");
            ADD_FAILURE() << "read " << c.path;
        } catch (const InputFileError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
    // Root reads any file, so the permission case shows only for other users.
    if (::geteuid() != 0) EXPECT_THROW(readInputFile(unreadable, 5, "test file"), InputFileError);
}

TEST(UserText, ShowsControlBytesAndBadUtf8Escaped) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain words", "plain words"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\x1b[31mred\x7f\r\n", "\\x1b[31mred\\x7f\\x0d\\x0a"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},  // valid UTF-8 stays
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc3", "\\xc3"},                             // cut short
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xc2\x9b"
         "2J",
         "\\u009b2J"},                                             // C1 control sequence introducer
        {"\xef\xbb\xbfwait \xe2\x80\xae", "\\ufeffwait \\u202e"},  // byte order mark, right-to-left override
        {"wait\xc2\xa0"
         "1s",
         "wait\\u00a01s"},  // no-break space
        {"a\xe2\x80\xaf"
         "b\xe3\x80\x80"
         "c\xe2\x80\xa8",
         "a\\u202fb\\u3000c\\u2028"},                                    // narrow and wide spaces, a line separator
        {"soft\xc2\xadhyphen\xe2\x81\xa0", "soft\\u00adhyphen\\u2060"},  // soft hyphen, word joiner
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.shown;
}

TEST(UserText, CutsLongTextWithAnEllipsis) {
    EXPECT_EQ(shown(std::string(kShownToken, 'x')), std::string(kShownToken, 'x'));
    EXPECT_EQ(shown(std::string(kShownToken + 1, 'x')), std::string(kShownToken, 'x') + "\u2026");
    // Characters are counted, not bytes: an escape or a multi-byte character is one.
    EXPECT_EQ(shown("\x01\xc3\xa9z", 2), "\\x01\xc3\xa9\u2026");
}

}  // namespace
}  // namespace sim
