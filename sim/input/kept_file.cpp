/*
 * Loads and replaces a device's memory image, a file of exactly the expected size with no header.
 * Failures of either direction are thrown as KeptFileError with the path in front. Writing fills a
 * temporary file completely and renames it over the target as the last step, so an earlier failure
 * leaves the target as it was.
 */
#include "sim/input/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "sim/input/input_file.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for a file the program creates itself

KeptFileError failure(const std::string& path, const std::string& why) {
    return KeptFileError(shown(path, kShownPath) + ": " + why);
}

}  // namespace

std::optional<std::string> readKeptFile(const std::string& path, std::size_t size, const std::string& kind) {
    struct stat status {};
    // Only a missing file counts as "none yet"; after another stat failure readInputFile still
    // gets to judge the path.
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return std::nullopt;
    const auto wrongSize = [&](std::size_t bytes) {
        return failure(path, std::to_string(bytes) + " bytes where an " + kind + " holds " + std::to_string(size) +
                                 " (a file of another part, or a damaged one)");
    };
    if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) != size)
        throw wrongSize(static_cast<std::size_t>(status.st_size));
    std::string bytes;
    try {
        bytes = readInputFile(path, size, kind);
    } catch (const InputFileError& e) {
        throw KeptFileError(e.what());
    }
    // The file can change between the stat and the read, so the size is checked again on what was
    // read.
    if (bytes.size() != size) throw wrongSize(bytes.size());
    return bytes;
}

void writeKeptFile(const std::string& path, std::string_view bytes, const std::string& kind) {
    const std::filesystem::path target(path);
    // "dir/a.bin" gives "dir/.a.bin.XXXXXX": the same directory, because rename cannot cross file
    // systems.
    const std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw failure(path, "cannot write the " + kind + ": " + std::strerror(errno));
    // The mask can be read only by setting it, so it is put straight back. A mask of 022 gives
    // mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, kNewFileMode & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bool ok = done == bytes.size();
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    // close() can report a write error that came late; an earlier error keeps precedence.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) return;
    std::remove(name.data());
    throw failure(path, "cannot write the " + kind + ": " + std::strerror(error));
}

}  // namespace sim
