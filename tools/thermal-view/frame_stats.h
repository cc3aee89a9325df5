#pragma once
// The figures shown with each frame.
#include <cstdint>

#include "tools/thermal-view/frame_parser.h"

namespace thermal_view {

struct FrameStats {
    std::uint16_t min;
    std::uint16_t max;
    double mean;
};

FrameStats statsOf(const Frame& frame);

}  // namespace thermal_view
