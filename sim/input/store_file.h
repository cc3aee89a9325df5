#pragma once
// A file that keeps a memory's contents across runs of the simulator (the flash array, the
// EEPROM): a header with a magic, the kind of memory, a version, the payload's size and a CRC-32
// of all of them and the payload, then the payload. A file of another kind or size, or one whose
// checksum does not match, is refused with a message that says which. Saving writes a temporary
// file beside it, flushes it to the disk and renames it over the old one, so that a run stopped
// at any point leaves the file as it was before or after a save, never half written.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// What is wrong with the file, or why it could not be written; what() is "<path>: <reason>".
struct StoreFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StoreFile {
public:
    // `kind` is at most 8 characters ("flash", "EEPROM"); `size` the payload's bytes.
    StoreFile(std::string path, std::string kind, std::size_t size);

    const std::string& path() const { return path_; }
    // The payload; nullopt when there is no file yet. Throws StoreFileError for a file that
    // cannot be read or is not a sound store of this kind and size.
    std::optional<std::vector<std::uint8_t>> load() const;
    // Replaces the file whole; throws StoreFileError when it cannot.
    void save(std::span<const std::uint8_t> payload) const;

    static constexpr std::size_t kHeaderBytes = 28;

private:
    std::string path_;
    std::string kind_;
    std::size_t size_;
};

}  // namespace sim
