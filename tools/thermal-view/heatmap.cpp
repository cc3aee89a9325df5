/*
 * Builds the text that shows a frame, as one string for the caller to print. Both forms take their
 * figures from statsOf, and the drawn form also stretches the colours between that frame's own
 * lowest and highest word, so one colour can stand for different words in two frames.
 */
#include "tools/thermal-view/heatmap.h"

#include <cstdio>

#include "tools/thermal-view/colour_map.h"

namespace thermal_view {

namespace {

constexpr const char* kHome = "\033[H";
constexpr const char* kClearLine = "\033[K";
constexpr const char* kPlain = "\033[0m";

std::string background(Rgb c) {
    char text[32];
    std::snprintf(text, sizeof text, "\033[48;2;%u;%u;%um", c.r, c.g, c.b);
    return text;
}

}  // namespace

std::string summary(const Frame& frame, const FrameInfo& info) {
    const FrameStats s = statsOf(frame);
    char text[160];
    const int n = std::snprintf(text, sizeof text, "frame %llu: min %u max %u mean %.1f",
                                static_cast<unsigned long long>(info.number), s.min, s.max, s.mean);
    std::string line(text, static_cast<std::size_t>(n));
    if (info.framesPerSecond > 0) {
        std::snprintf(text, sizeof text, ", %.2f frames/s", info.framesPerSecond);
        line += text;
    }
    if (info.skippedLines) line += ", " + std::to_string(info.skippedLines) + " lines skipped";
    return line + "\n";
}

std::string heatmap(const Frame& frame, const FrameInfo& info) {
    const FrameStats s = statsOf(frame);
    std::string out = kHome;
    for (unsigned r = 0; r < kRows; ++r) {
        for (unsigned c = 0; c < kColumns; ++c)
            out += background(colourOf(frame[r * kColumns + c], s.min, s.max)) + "  ";
        // The colour is reset before the rest of the line is erased, since many terminals erase
        // with the current background.
        out += std::string(kPlain) + kClearLine + "\n";
    }
    // The colour bar across the picture's width, its ends labelled with the frame's range.
    constexpr unsigned kBarCells = 2 * kColumns;
    for (unsigned i = 0; i < kBarCells; ++i) out += background(colourOf(i, 0, kBarCells - 1)) + " ";
    out += std::string(kPlain) + kClearLine + "\n";
    char labels[96];
    // The two fields add up to the bar's 64 cells: 5 for the minimum, 59 for the maximum,
    // right-aligned.
    std::snprintf(labels, sizeof labels, "%-5u%*u", s.min, static_cast<int>(kBarCells - 5), s.max);
    out += std::string(labels) + kClearLine + "\n" + summary(frame, info);
    // summary() ends with a line feed, so the erase goes in just before it and clears the figures
    // line, not the next.
    out.insert(out.size() - 1, kClearLine);
    return out;
}

}  // namespace thermal_view
