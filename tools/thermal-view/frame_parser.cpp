#include "tools/thermal-view/frame_parser.h"

#include <algorithm>

namespace thermal_view {

namespace {

constexpr std::size_t kFieldDigits = 5;
constexpr std::size_t kFieldWidth = kFieldDigits + 1;             // digits and the space after them
constexpr std::size_t kLongestLine = 4 * kColumns * kFieldWidth;  // beyond this a "line" is noise
constexpr unsigned kLargestWord = 65535;

}  // namespace

std::optional<std::array<std::uint16_t, kColumns>> parseRow(std::string_view line) {
    // The carriage return ending the previous line comes first; tolerate it at either end.
    while (!line.empty() && line.front() == '\r') line.remove_prefix(1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() != kColumns * kFieldWidth) return std::nullopt;
    std::array<std::uint16_t, kColumns> row{};
    for (unsigned c = 0; c < kColumns; ++c) {
        const std::string_view field = line.substr(c * kFieldWidth, kFieldWidth);
        if (field.back() != ' ') return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = 0; i < kFieldDigits; ++i) {
            if (field[i] < '0' || field[i] > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(field[i] - '0');
        }
        if (value > kLargestWord) return std::nullopt;
        row[c] = static_cast<std::uint16_t>(value);
    }
    return row;
}

void FrameParser::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            line(pending_);
            pending_.clear();
        } else if (pending_.size() <= kLongestLine) {
            pending_.push_back(c);
        }
    }
}

void FrameParser::pause() {
    // A line cut off by the pause is not a row; the rows before it make no whole frame.
    if (!pending_.empty() && pending_ != "\r") ++skippedLines_;
    pending_.clear();
    dropPartial();
    waiting_ = false;
}

void FrameParser::line(std::string_view text) {
    const auto row = parseRow(text);
    if (!row) {
        ++skippedLines_;
        dropPartial();
        waiting_ = live_;
        return;
    }
    if (waiting_) {
        ++droppedRows_;
        return;
    }
    std::copy(row->begin(), row->end(), frame_.begin() + rows_ * kColumns);
    if (++rows_ < kRows) return;
    rows_ = 0;
    ++frames_;
    onFrame_(frame_);
}

void FrameParser::dropPartial() {
    droppedRows_ += rows_;
    rows_ = 0;
}

}  // namespace thermal_view
