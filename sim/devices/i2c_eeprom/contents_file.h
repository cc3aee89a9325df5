#pragma once
// A memory's contents kept in a file between runs: read whole at the start, refused with a clear
// message when it is not a regular file of exactly the memory's size, and replaced whole after
// each completed change (written to a temporary file beside it, then renamed over it), so that
// a run cut short leaves it as it was after the last completed change, never half written.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

struct ContentsFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ContentsFile {
public:
    // `what` names the memory in messages ("24LC256 EEPROM"). A file that does not exist yet is
    // made at once with `blank` in it, so that a path that cannot be written is told now.
    ContentsFile(std::string path, std::string what, std::size_t size, std::uint8_t blank);

    const std::string& path() const { return path_; }
    const std::vector<std::uint8_t>& initial() const { return initial_; }
    // Replaces the file with `contents`; throws ContentsFileError when it cannot.
    void save(const std::vector<std::uint8_t>& contents) const;

private:
    std::string path_;
    std::string what_;
    std::vector<std::uint8_t> initial_;
};

}  // namespace sim
