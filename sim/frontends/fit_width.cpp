/*
 * Walks the text once, copying control sequences whole and other bytes only while columns remain;
 * it goes on to the end of the text even when the width is used up.
 */
#include "sim/frontends/fit_width.h"

namespace sim::front {

namespace {

constexpr char kEscape = '\033';
// A control sequence ends at its first byte in this range.
constexpr char kFirstFinal = '@';
constexpr char kLastFinal = '~';

}  // namespace

std::string fitWidth(const std::string& text, int columns) {
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < text.size() && (text[end] < kFirstFinal || text[end] > kLastFinal)) ++end;
            // In an unfinished sequence end equals text.size(); append clamps the count to what is
            // left, and i = end then stops the loop.
            out.append(text, i, end + 1 - i);
            i = end;
        } else if (shown < columns) {
            out.push_back(text[i]);
            ++shown;
        }
    }
    return out;
}

}  // namespace sim::front
