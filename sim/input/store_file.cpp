/*
 * Keeps a memory's contents in a file behind a header that identifies and checks them. save()
 * builds header and payload in memory, writes them to a temporary file, syncs it and renames it
 * over the old one. load() accepts only a regular file of the exact size, then compares the
 * header's fields and the checksum before it hands out the payload. Both sides share the offsets
 * and the byte order defined here, so a change of layout has to reach both.
 */
#include "sim/input/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "sim/input/user_text.h"

namespace sim {

namespace {

constexpr char kMagic[8] = {'B', 'O', 'A', 'R', 'D', 'S', 'I', 'M'};
constexpr std::size_t kKindBytes = 8;
constexpr std::uint32_t kVersion = 1;
constexpr mode_t kCreatedMode = 0666;  // before the umask
// Header: magic, kind (padded with zeros), version, payload size, CRC-32 of everything else.
constexpr std::size_t kVersionAt = sizeof kMagic + kKindBytes;
// With 8 bytes each of magic and kind, the version is at 16, the size at 20 and the checksum at
// 24, which makes a header of 28 bytes.
constexpr std::size_t kSizeAt = kVersionAt + 4;
constexpr std::size_t kCrcAt = kSizeAt + 4;
static_assert(kCrcAt + 4 == StoreFile::kHeaderBytes);

constexpr std::uint32_t kCrcPolynomial = 0xEDB88320;  // CRC-32 as zlib computes it

// `crc` is the result for the bytes before these, 0 at the start. The inversions on entry and exit
// cancel between calls, so two chained calls give the checksum of the joined bytes.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < t.size(); ++n) {
            std::uint32_t c = n;
            // Each entry is the effect of one byte value shifted out bit by bit, so the loop below
            // can take whole bytes.
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (const std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::uint8_t* at, std::uint32_t value) {
    // Lowest byte first whatever the host's order: 1 is stored as 01 00 00 00.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t get32(const std::uint8_t* at) {
    // The top byte is made unsigned before the shift, as a value from 0x80 up would reach the sign
    // bit of an int.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The header's fields and the payload, as the checksum covers them.
std::uint32_t checksum(std::span<const std::uint8_t> header, std::span<const std::uint8_t> payload) {
    // Stops short of the checksum field, which cannot cover itself.
    return crc32(crc32(0, header.first(kCrcAt)), payload);
}

std::string reason() { return std::strerror(errno); }

// Writes all of `bytes`; false with errno set when it cannot.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take only part of the bytes, so the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "a/b" gives "a", "b" gives "." and "/b" gives "/".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

StoreFile::StoreFile(std::string path, std::string kind, std::size_t size)
    : path_(std::move(path)), kind_(std::move(kind)), size_(size) {}

std::optional<std::vector<std::uint8_t>> StoreFile::load() const {
    const std::string name = shown(path_, kShownPath);
    const auto refuse = [&](const std::string& why) { return StoreFileError(name + ": " + why); };
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait. The checks below use the
    // open descriptor, so they apply to the very file that is read.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw refuse("cannot open the " + kind_ + " file: " + reason());
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw refuse("not a regular file");
    }
    const auto bytes = static_cast<std::size_t>(info.st_size);
    // An exact match also bounds the buffer allocated below by the expected size.
    if (bytes != kHeaderBytes + size_) {
        ::close(fd);
        throw refuse("not a " + kind_ + " file of this chip: it has " + std::to_string(bytes) + " bytes, one holds " +
                     std::to_string(kHeaderBytes + size_));
    }
    std::vector<std::uint8_t> file(bytes);
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::read(fd, file.data() + got, bytes - got);
        if (n < 0 && errno == EINTR) continue;
        // A file that shrank meanwhile ends the loop here, and the count below then refuses it.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != bytes) throw refuse("cannot read the " + kind_ + " file");
    const std::span<const std::uint8_t> header(file.data(), kHeaderBytes);
    const std::span<const std::uint8_t> payload(file.data() + kHeaderBytes, size_);
    std::array<char, kKindBytes> kind{};
    // Shorter kinds are padded with zeros and longer ones cut, so kinds are told apart by their
    // first eight bytes only.
    std::memcpy(kind.data(), kind_.data(), std::min(kind_.size(), kKindBytes));
    // The order of the tests picks the message: a foreign file or another format is named as such,
    // and "damaged" is left for a file whose other fields all fit.
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) throw refuse("not a memory file of boardsim");
    if (std::memcmp(header.data() + sizeof kMagic, kind.data(), kKindBytes) != 0)
        throw refuse("holds another memory than " + kind_);
    if (get32(header.data() + kVersionAt) != kVersion)
        throw refuse("written by another version of boardsim (format " +
                     std::to_string(get32(header.data() + kVersionAt)) + ")");
    if (get32(header.data() + kSizeAt) != size_) throw refuse("its header gives another size than the file has");
    if (get32(header.data() + kCrcAt) != checksum(header, payload))
        throw refuse("damaged: its checksum does not match its contents");
    return std::vector<std::uint8_t>(payload.begin(), payload.end());
}

void StoreFile::save(std::span<const std::uint8_t> payload) const {
    const std::string name = shown(path_, kShownPath);
    std::vector<std::uint8_t> file(kHeaderBytes, 0);
    std::memcpy(file.data(), kMagic, sizeof kMagic);
    std::memcpy(file.data() + sizeof kMagic, kind_.data(), std::min(kind_.size(), kKindBytes));
    put32(file.data() + kVersionAt, kVersion);
    // load() compares this with size_, so a payload of any other length makes a file it refuses.
    put32(file.data() + kSizeAt, static_cast<std::uint32_t>(payload.size()));
    // Comes after the other fields are filled in, since it covers them.
    put32(file.data() + kCrcAt, checksum(file, payload));
    file.insert(file.end(), payload.begin(), payload.end());

    std::string temporary = path_ + ".XXXXXX";
    // mkstemp replaces the X's in the string itself, so `temporary` holds the real name from here
    // on.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw StoreFileError(name + ": cannot write the " + kind_ + " file: " + reason());
    // The file a user creates: mkstemp's is private to its owner.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The data is synced before the rename; otherwise a power failure could leave the new name on
    // incomplete contents.
    const bool written = ::fchmod(fd, kCreatedMode & ~mask) == 0 && writeAll(fd, file) && ::fsync(fd) == 0;
    // Saved at once, because close() may change errno.
    const int error = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        // If the writing succeeded it was the rename that failed, and errno is still its own. The
        // cause is put back after unlink() because reason() reads errno.
        const int cause = written ? errno : error;
        ::unlink(temporary.c_str());
        errno = cause;
        throw StoreFileError(name + ": cannot write the " + kind_ + " file: " + reason());
    }
    // The rename itself lasts only once the directory is on the disk.
    const int dir = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a directory that cannot be opened or synced is not
    // reported as a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace sim
