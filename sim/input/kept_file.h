#pragma once
// A memory a device keeps in a file between runs (an SPI flash's array): the file holds exactly
// the memory's bytes. Reading refuses a file that is not a regular file or not of the memory's
// size, with a message naming it. Writing goes to a temporary file beside it that is then renamed
// over it, so a run stopped at any moment leaves the file as it was before the run or as the
// last write made it, never half written. (The rename is atomic for a run that is killed; what a
// power failure of the host leaves is the file system's affair.)
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sim {

// What is wrong with the file; what() is "<path>: <reason>", the path shown safely.
struct KeptFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file's bytes, exactly `size` of them; nullopt when there is no file at `path`. `kind`
// names the file in messages ("SPI flash file").
std::optional<std::string> readKeptFile(const std::string& path, std::size_t size, const std::string& kind);
void writeKeptFile(const std::string& path, std::string_view bytes, const std::string& kind);

}  // namespace sim
