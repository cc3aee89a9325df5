/*
 * Works out a frame's lowest and highest word in one pass, then its mean; the frame must not be
 * empty.
 */
#include "tools/thermal-view/frame_stats.h"

#include <algorithm>
#include <numeric>

namespace thermal_view {

FrameStats statsOf(const Frame& frame) {
    const auto [low, high] = std::minmax_element(frame.begin(), frame.end());
    const double sum = std::accumulate(frame.begin(), frame.end(), 0.0);
    return {*low, *high, sum / static_cast<double>(frame.size())};
}

}  // namespace thermal_view
