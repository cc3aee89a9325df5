/*
 * Checks how a request target becomes a file under an asset folder, and how a file name becomes a
 * content type. The folder test builds a real tree on disk, with a file and a second folder next
 * to the root, and runs a table of targets against it, each expecting one path or nothing.
 */
#include "sim/web/asset_path.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sim::web {
namespace {

namespace fs = std::filesystem;

// An asset folder beside a secret the server must never give away, with links out of the folder.
class AssetFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs that overlap out of each other's
        // folders.
        base_ = fs::temp_directory_path() / ("assets-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(root() / "devices");
        fs::create_directories(base_ / "outside");
        write(root() / "index.html");
        write(root() / "app.js");
        write(root() / "devices" / "led.js");
        write(base_ / "secret.txt");
        write(base_ / "outside" / "index.html");
        // Both links lead to files that exist, so a target through them is refused for leaving the
        // root and not for a missing file.
        fs::create_symlink(base_ / "secret.txt", root() / "linked.txt");
        fs::create_directory_symlink(base_ / "outside", root() / "linked");
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path root() const { return base_ / "root"; }
    static void write(const fs::path& file) { std::ofstream(file) << file.filename().string(); }

    fs::path base_;
};

TEST_F(AssetFolder, ServesRegularFilesInsideTheFolderOnly) {
    struct Case {
        const char* target;
        const char* file;  // relative to the root; nullptr: not found
    };
    // Escapes are decoded before the path is judged: %61 is a letter and finds app.js, while %2e,
    // %2F and %5c are a dot, a slash and a backslash and are refused like the plain characters.
    const Case cases[] = {
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/app.js?v=3#top", "app.js"},
        {"/devices/led.js", "devices/led.js"},
        {"/devices/", nullptr},  // a folder without an index
        {"/%61pp.js", "app.js"},
        {"/nothere.js", nullptr},
        {"/../secret.txt", nullptr},
        {"/devices/../../secret.txt", nullptr},
        {"/%2e%2e/secret.txt", nullptr},
        {"/%2E%2E%2Fsecret.txt", nullptr},
        {"/.%2e/secret.txt", nullptr},
        {"/..\\secret.txt", nullptr},
        {"/%5c..%5csecret.txt", nullptr},
        {"/app.js%00.html", nullptr},
        {"/%zz", nullptr},
        {"/%2", nullptr},
        {"/./app.js", nullptr},
        {"//app.js", nullptr},
        {"app.js", nullptr},
        {"/linked.txt", nullptr},
        {"/linked/index.html", nullptr},
        {"/linked/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto file = resolveAsset(root(), c.target);
        if (c.file)
            EXPECT_EQ(file, root() / c.file);
        else
            EXPECT_EQ(file, std::nullopt);
    }
}

TEST(ContentType, ByExtension) {
    EXPECT_EQ(contentType("a/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(contentType("xterm.mjs"), "text/javascript; charset=utf-8");
    EXPECT_EQ(contentType("style.css"), "text/css; charset=utf-8");
    EXPECT_EQ(contentType("shot.png"), "image/png");
    // A name without an extension gets the general binary type.
    EXPECT_EQ(contentType("README"), "application/octet-stream");
}

}  // namespace
}  // namespace sim::web
