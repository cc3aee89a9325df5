#pragma once
// A board file: the board's parts, each with its id, its type, its settings and the chip pin each
// of its terminals is joined to, and the 0-ohm links between pins, in JSON (docs/board-file.md).
// It is read and checked whole before anything is built from it: the first thing wrong gives one
// message naming the file, the line and the field. The test bench's pin probe ("pins") is on
// every board, after the file's parts.
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/board/part_types.h"
#include "sim/board/wiring.h"

namespace sim {

// What is wrong with a board file; what() is "FILE:LINE: FIELD: message" (no field for a text
// that is not JSON).
struct BoardFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Far larger than any board file written by hand.
inline constexpr std::size_t kLargestBoardFile = 1024 * 1024;

// Reads a regular file of at most kLargestBoardFile bytes and checks it; a file that cannot be
// read throws BoardFileError too.
Wiring loadBoardFile(const std::string& path);
// The same for text already read, `name` standing for the file in messages; its parts may be of
// the `types` given, and the relative paths in it start from `folder` (the working directory
// when empty).
Wiring parseBoardFile(std::string_view text, const std::string& name, std::span<const PartType> types = partTypes(),
                      const std::string& folder = {});

}  // namespace sim
