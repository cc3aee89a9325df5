// thermal-view's reading of the console stream: which lines are frame rows, where frames begin
// and end, and what is skipped when a stream is joined in the middle or carries other text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/thermal-view/frame_parser.h"

namespace thermal_view {
namespace {

// Row r of a frame as thermal prints it, pixel (r, c) holding 100 r + c + base; its line feed and
// carriage return after it.
std::string row(unsigned r, unsigned base = 0) {
    std::string line;
    char field[8];
    for (unsigned c = 0; c < kColumns; ++c) {
        std::snprintf(field, sizeof field, "%05u ", base + 100 * r + c);
        line += field;
    }
    return line + "\n\r";
}

std::string rows(unsigned from, unsigned to, unsigned base = 0) {
    std::string text;
    for (unsigned r = from; r < to; ++r) text += row(r, base);
    return text;
}

std::string frame(unsigned base = 0) { return rows(0, kRows, base); }

TEST(ParseRowTest, RowsAsThermalPrintsThem) {
    const std::string good = row(0).substr(0, row(0).size() - 2);
    std::string fieldOf65535 = good;
    fieldOf65535.replace(0, 5, "65535");
    const struct {
        const char* name;
        std::string line;
        bool row;
    } cases[] = {
        {"a row", good, true},
        {"after the previous line's carriage return", "\r" + good, true},
        {"the word 65535", fieldOf65535, true},
        {"the word 65536", "65536" + good.substr(5), false},
        {"a non-digit field", "00a01" + good.substr(5), false},
        {"a four-digit field", "0001 " + good.substr(5) + " ", false},
        {"31 fields", good.substr(6), false},
        {"33 fields", good + "00000 ", false},
        {"no space after the last field", good.substr(0, good.size() - 1), false},
        {"a tab between fields", "00000\t" + good.substr(6), false},
        {"an empty line", "", false},
        {"other text", "boardsim: stopped by SIGINT at 2.5s", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parseRow(c.line).has_value(), c.row) << c.name;
    const auto parsed = parseRow(fieldOf65535);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0], 65535);
    EXPECT_EQ((*parsed)[31], 31);
}

// A stream in pieces, with a pause of the live stream where a piece is empty.
struct StreamCase {
    const char* name;
    bool live;
    std::vector<std::string> pieces;
    unsigned frames;
    unsigned skipped;
    unsigned dropped;
    unsigned firstBase;  // the first frame found is the one printed with this base
};

TEST(FrameParserTest, FramesInTheStream) {
    const std::string partialLine = row(9).substr(70);
    const StreamCase cases[] = {
        {"one frame", false, {frame()}, 1, 0, 0, 0},
        {"frames back to back", false, {frame(), frame(1000), frame(2000)}, 3, 0, 0, 0},
        {"a frame arriving in small pieces",
         true,
         {rows(0, 7), rows(7, 7) + row(7).substr(0, 50), row(7).substr(50) + rows(8, 24)},
         1,
         0,
         0,
         0},
        {"joined in the middle of a line", true, {partialLine + rows(10, 24), "", frame(1000)}, 1, 1, 14, 1000},
        {"joined between two lines", true, {rows(10, 24), "", frame(1000)}, 1, 0, 14, 1000},
        {"a non-digit field in row 5",
         true,
         {rows(0, 5) + "0x123" + row(5).substr(5) + rows(6, 24), "", frame(1000)},
         1,
         1,
         23,
         1000},
        {"other text between frames", false, {frame() + "\nboardsim: the end\n" + frame(1000)}, 2, 2, 0, 0},
        {"a frame cut by a pause", true, {rows(0, 12), "", frame(1000)}, 1, 0, 12, 1000},
        {"a line cut by a pause", true, {rows(0, 3) + row(3).substr(0, 40), "", frame(1000)}, 1, 1, 3, 1000},
        {"noise without line ends", false, {std::string(100000, '7') + "\n" + frame(1000)}, 1, 1, 0, 1000},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Frame> found;
        FrameParser parser(c.live, [&](const Frame& f) { found.push_back(f); });
        for (const std::string& piece : c.pieces) {
            if (piece.empty())
                parser.pause();
            else
                parser.feed(piece);
        }
        EXPECT_EQ(parser.frames(), c.frames);
        EXPECT_EQ(found.size(), c.frames);
        EXPECT_EQ(parser.skippedLines(), c.skipped);
        EXPECT_EQ(parser.droppedRows(), c.dropped);
        if (!found.empty()) {
            EXPECT_EQ(found[0][0], c.firstBase);
            EXPECT_EQ(found[0][5 * kColumns + 7], c.firstBase + 507) << "row after row";
            EXPECT_EQ(found[0][kPixels - 1], c.firstBase + 2331);
        }
    }
}

}  // namespace
}  // namespace thermal_view
