#pragma once
// A frame as a PNG picture: 32 x 24 pixels, each `scale` times larger, coloured as the terminal
// heatmap colours it.
#include <string>

#include "tools/thermal-view/frame_parser.h"

namespace thermal_view {

// Throws std::runtime_error with libpng's reason when the file cannot be written.
void writePng(const std::string& path, const Frame& frame, unsigned scale);

}  // namespace thermal_view
