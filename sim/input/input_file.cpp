/*
 * Works through one descriptor: opens the path, checks the type, checks the size, then reads to
 * the end in pieces. Both checks use fstat on the open descriptor, so they describe the very file
 * that is read, even if the path comes to name another one meanwhile. The error messages start
 * with the path as shown() renders it.
 */
#include "sim/input/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "sim/input/user_text.h"

namespace sim {

namespace {

const char* fileType(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // reused.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string readInputFile(const std::string& path, std::size_t limit, const std::string& kind) {
    const std::string name = shown(path, kShownPath);
    const auto fail = [&](const std::string& why) { return InputFileError(name + ": " + why); };
    const auto failErrno = [&](const std::string& what) { return fail(what + ": " + std::strerror(errno)); };

    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) throw failErrno("cannot open the " + kind);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throw failErrno("cannot examine the " + kind);
    if (!S_ISREG(status.st_mode)) throw fail(std::string(fileType(status.st_mode)) + ", not a regular file");
    const auto tooLarge = [&](std::size_t size) {
        return fail(std::to_string(size) + " bytes, larger than any " + kind + " (at most " + std::to_string(limit) +
                    ")");
    };
    // A file of exactly `limit` bytes passes. This check refuses an oversized file before any of
    // it is read.
    if (static_cast<std::size_t>(status.st_size) > limit) throw tooLarge(static_cast<std::size_t>(status.st_size));

    // Read to the end, which a file that grows meanwhile must still reach within the limit.
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        // A signal arrived before any data: nothing was consumed, so the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failErrno("cannot read the " + kind);
        if (n == 0) return contents;
        contents.append(buffer, static_cast<std::size_t>(n));
        // Checked after every piece, so contents passes the limit by at most one buffer. The size
        // reported here is what has been read so far, not the file's full size.
        if (contents.size() > limit) throw tooLarge(contents.size());
    }
}

}  // namespace sim
