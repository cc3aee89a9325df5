#pragma once
// A file the user names (an image, a scenario), read whole, but only when it is a regular file
// no larger than `limit`: a device, a FIFO or a directory is refused before anything is read, so
// a run never waits on a file or reads without bound.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace sim {

// What is wrong with the file; what() is "<path>: <reason>", the path shown safely.
struct InputFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `kind` names the file in messages, e.g. "image file" in "cannot open the image file".
std::string readInputFile(const std::string& path, std::size_t limit, const std::string& kind);

}  // namespace sim
