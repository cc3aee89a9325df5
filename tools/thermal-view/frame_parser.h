#pragma once
// Finds the frames in thermal's console print-out: each frame is 24 lines, one per sensor row,
// of 32 five-digit fields each followed by a space, every line ended by a line feed and a
// carriage return, with nothing between frames. A line that is not such a row is skipped and
// counted. A frame needs 24 rows in a row: a skipped line, or a pause in a live stream (the
// reader's hint), drops the rows gathered so far. The print-out has no header, so only a pause
// tells where a frame starts: in a live stream the rows after a skipped line (a stream joined in
// the middle of a line, or cut) wait for the next pause, and a stream joined between two lines
// has its incomplete frame dropped at the pause after it. A stream that is not live (a file, a
// pipe from boardsim) is read from its first line on, as thermal prints from reset.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace thermal_view {

inline constexpr unsigned kRows = 24;
inline constexpr unsigned kColumns = 32;
inline constexpr unsigned kPixels = kRows * kColumns;

using Frame = std::array<std::uint16_t, kPixels>;  // row after row

// The 32 words of one row as thermal prints them; nullopt for anything else.
std::optional<std::array<std::uint16_t, kColumns>> parseRow(std::string_view line);

class FrameParser {
public:
    FrameParser(bool live, std::function<void(const Frame&)> onFrame) : live_(live), onFrame_(std::move(onFrame)) {}

    // Bytes as they come; a frame is handed on as its last line ends.
    void feed(std::string_view bytes);
    // The stream paused: what follows starts a new frame.
    void pause();

    std::uint64_t frames() const { return frames_; }
    std::uint64_t skippedLines() const { return skippedLines_; }  // lines that were not a row
    std::uint64_t droppedRows() const { return droppedRows_; }    // rows of frames left incomplete

private:
    void line(std::string_view text);
    void dropPartial();

    const bool live_;
    std::function<void(const Frame&)> onFrame_;
    bool waiting_ = false;  // a live stream's rows wait for a pause, after a skipped line
    std::string pending_;   // the line being received
    Frame frame_{};
    unsigned rows_ = 0;  // rows of frame_ gathered
    std::uint64_t frames_ = 0;
    std::uint64_t skippedLines_ = 0;
    std::uint64_t droppedRows_ = 0;
};

}  // namespace thermal_view
