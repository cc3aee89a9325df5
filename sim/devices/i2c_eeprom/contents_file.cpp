/*
 * Loads a memory image whole on construction and later replaces its file whole. The constructor
 * creates an absent file through save(), or else reads it and insists on the exact size. A failed
 * read or write reaches the caller as ContentsFileError.
 */
#include "sim/devices/i2c_eeprom/contents_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim/input/input_file.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for a file the program creates itself

// A new empty file `.<name>.XXXXXX` beside `path`; empty when none can be made.
std::string temporaryBeside(const std::string& path) {
    const std::filesystem::path target(path);
    // The same directory keeps the later rename within one file system, which rename needs.
    std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    // The umask can only be read by setting it, so it is put back at once. mkstemp makes the file
    // private to its owner; with a umask of 022 it becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, kNewFileMode & ~mask);
    ::close(fd);
    return name;
}

}  // namespace

ContentsFile::ContentsFile(std::string path, std::string what, std::size_t size, std::uint8_t blank)
    : path_(std::move(path)), what_(std::move(what)) {
    struct stat status {};
    // Only a missing file is created; after any other stat failure the read below is still tried.
    if (::stat(path_.c_str(), &status) != 0 && errno == ENOENT) {
        initial_.assign(size, blank);
        save(initial_);
        return;
    }
    std::string contents;
    try {
        contents = readInputFile(path_, size, what_ + " file");
    } catch (const InputFileError& e) {
        throw ContentsFileError(e.what());
    }
    if (contents.size() != size)
        throw ContentsFileError(shown(path_, kShownPath) + ": " + std::to_string(contents.size()) + " bytes, but the " +
                                what_ + " holds " + std::to_string(size) +
                                "; a file of another size is not its contents");
    initial_.assign(contents.begin(), contents.end());
}

void ContentsFile::save(const std::vector<std::uint8_t>& contents) const {
    const auto fail = [this](const std::string& why) {
        return ContentsFileError("cannot write the " + what_ + " file " + shown(path_, kShownPath) + ": " + why);
    };
    const std::string temporary = temporaryBeside(path_);
    if (temporary.empty()) throw fail(std::strerror(errno));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
        // Closing flushes the buffer, so a late write error shows in the check that follows.
        out.close();
        if (!out) {
            // Kept before the remove, which may change errno.
            const int reason = errno;
            std::remove(temporary.c_str());
            throw fail(std::strerror(reason));
        }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        const int reason = errno;
        std::remove(temporary.c_str());
        throw fail(std::strerror(reason));
    }
}

}  // namespace sim
