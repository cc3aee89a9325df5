#pragma once
// One frame drawn in a terminal with 24-bit colour: each pixel two character cells wide, row 0 at
// the top, then a colour bar from the frame's lowest to its highest word and a line with the
// figures.
#include <string>

#include "tools/thermal-view/frame_parser.h"
#include "tools/thermal-view/frame_stats.h"

namespace thermal_view {

struct FrameInfo {
    std::uint64_t number;    // 1 for the first frame found
    double framesPerSecond;  // 0 while unknown
    std::uint64_t skippedLines;
};

// The frame's picture, ending with a line feed; it begins by moving the cursor home, so that each
// frame draws over the last.
std::string heatmap(const Frame& frame, const FrameInfo& info);

// The figures line alone, for a stream that is not a terminal.
std::string summary(const Frame& frame, const FrameInfo& info);

}  // namespace thermal_view
