/*
 * The constructor decides how the text is written: straight into an existing file that is not a
 * regular one, or into a temporary file made beside the target. commit() renames that temporary
 * file over the target, and the destructor removes it when commit() was not called.
 */
#include "sim/frontends/replaced_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace sim::front {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for a file the program creates itself

// A new empty file `.<name>.XXXXXX` in the folder of `path`; empty when none can be made.
std::string makeTemporaryBeside(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    // umask() tells the mask only by replacing it, hence the second call to put it back. mkstemp()
    // makes the file 0600; a mask of 022 turns it into 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, kNewFileMode & ~mask);
    ::close(fd);
    return name.data();
}

}  // namespace

ReplacedFile::ReplacedFile(std::string path) : path_(std::move(path)) {
    struct stat existing {};
    if (::stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        stream_.open(path_, std::ios::binary);
        return;
    }
    // A missing "out/" or an empty path has no name to rename onto; the stream stays closed, so
    // ok() is false.
    if (std::filesystem::path(path_).filename().empty()) {
        errno = EISDIR;
        return;
    }
    temporary_ = makeTemporaryBeside(path_);
    if (temporary_.empty()) return;
    stream_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!stream_.is_open()) {
        // Removing the file may change errno, which must still tell why the open failed.
        const int saved = errno;
        std::remove(temporary_.c_str());
        errno = saved;
    }
}

ReplacedFile::~ReplacedFile() {
    if (committed_ || temporary_.empty()) return;
    stream_.close();
    std::remove(temporary_.c_str());
}

bool ReplacedFile::commit() {
    // From here commit() removes the temporary file itself when something fails.
    committed_ = true;
    stream_.flush();
    const bool written = stream_.good();
    // close() may overwrite the errno of a failed write.
    const int saved = errno;
    stream_.close();
    if (temporary_.empty()) return written && !stream_.fail();
    if (written && !stream_.fail() && std::rename(temporary_.c_str(), path_.c_str()) == 0) return true;
    const int reason = written ? errno : saved;
    std::remove(temporary_.c_str());
    errno = reason;
    return false;
}

}  // namespace sim::front
