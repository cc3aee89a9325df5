// What the PCD8544's glass shows, and how the front ends and scenarios see it.
#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "inc/font5x7.h"
#include "sim/devices/pcd8544/pcd8544.h"

namespace sim {

namespace {

constexpr unsigned kBankRows = 8;
constexpr std::uint8_t kAllLit = 0xFF;

// Block characters for a cell of 2 x 2 pixels: upper left bit 0, upper right 1, lower left 2,
// lower right 3.
constexpr std::array<const char*, 16> kQuadrants = {
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588",
};

const char* modeName(Pcd8544::Mode mode) {
    switch (mode) {
    case Pcd8544::Mode::Blank: return "blank";
    case Pcd8544::Mode::Normal: return "normal";
    case Pcd8544::Mode::AllOn: return "all on";
    case Pcd8544::Mode::Inverse: return "inverse";
    }
    return "?";
}

// "X,Y" inside the glass.
std::pair<unsigned, unsigned> point(const std::string& word) {
    unsigned x = 0, y = 0;
    const char* end = word.data() + word.size();
    // Both numbers must use up the whole word: "12,5" passes, while "12,5x" stops short of the end
    // and "-1,0" fails because an unsigned parse takes no minus sign. 84,0 parses but falls
    // outside the columns.
    const auto [afterX, xError] = std::from_chars(word.data(), end, x);
    if (xError == std::errc{} && afterX != end && *afterX == ',') {
        const auto [afterY, yError] = std::from_chars(afterX + 1, end, y);
        if (yError == std::errc{} && afterY == end && x < Pcd8544::kColumns && y < Pcd8544::kRows) return {x, y};
    }
    throw std::invalid_argument("a point of the LCD is X,Y with X 0-" + std::to_string(Pcd8544::kColumns - 1) +
                                " and Y 0-" + std::to_string(Pcd8544::kRows - 1) + ", not " + json::quote(word));
}

}  // namespace

// pixel(), text(), picture() and the state all read the glass through here, so power-down and the
// mode apply to each of them alike. Power-down is tested first and wins over every mode, even all
// on. Inverse flips the stored byte: 0x0F shows as 0xF0. The memory itself is never altered, so
// returning to normal brings the image back.
std::uint8_t Pcd8544::shownColumn(unsigned x, unsigned bank) const {
    if (powerDown_) return 0;
    switch (mode_) {
    case Mode::Blank: return 0;
    case Mode::Normal: return memory_.at(bank).at(x);
    case Mode::AllOn: return kAllLit;
    case Mode::Inverse: return static_cast<std::uint8_t>(~memory_.at(bank).at(x));
    }
    return 0;
}

// Row 13 is bit 5 of bank 1: 13 / 8 is 1 and 13 % 8 is 5.
bool Pcd8544::pixel(unsigned x, unsigned y) const { return (shownColumn(x, y / kBankRows) >> (y % kBankRows)) & 1; }

// Matches each cell's shown columns against the font, pixel for pixel. Because it reads what shows
// and not the memory, text drawn normally reads as '?' cells in inverse mode: the blank column
// after each glyph turns to 0xFF.
std::string Pcd8544::text(unsigned line) const {
    std::string text;
    for (unsigned cell = 0; cell < kTextColumns; ++cell) {
        std::array<std::uint8_t, kFontCellWidth> columns{};
        // Cells lie on a fixed grid: with six-pixel cells, cell 3 is columns 18 to 23. Text drawn
        // off that grid does not line up with the glyphs.
        for (unsigned c = 0; c < kFontCellWidth; ++c) columns[c] = shownColumn(cell * kFontCellWidth + c, line);
        char read = '?';
        // The column after the glyph must be dark; a cell with anything lit there stays '?'.
        if (columns[kFontWidth] == 0)
            for (unsigned g = 0; g < kFontGlyphs && read == '?'; ++g)
                if (std::equal(columns.begin(), columns.begin() + kFontWidth, kFont5x7[g]))
                    read = static_cast<char>(kFontFirst + g);
        text += read;
    }
    // With nothing but spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
    // is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> Pcd8544::picture() const {
    // A display never powered up takes no room (most images never drive it).
    if (!everOn_ || pictureHidden_) return {};
    std::vector<std::string> rows;
    // Steps of two turn 84 x 48 pixels into 24 strings of 42 characters. Upper left and lower
    // right lit, for example, give 1 | 8 = 9, the diagonal quadrant character.
    for (unsigned y = 0; y < kRows; y += 2) {
        std::string row;
        for (unsigned x = 0; x < kColumns; x += 2)
            row += kQuadrants[pixel(x, y) | pixel(x + 1, y) << 1 | pixel(x, y + 1) << 2 | pixel(x + 1, y + 1) << 3];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DeviceKey> Pcd8544::keys() {
    return {{'l', "l LCD picture", DeviceKey::Takes::Nothing, [this](const std::string&) {
                 // Only picture() looks at this flag; the state and the scenario checks go on
                 // reading the glass while it is hidden.
                 pictureHidden_ = !pictureHidden_;
                 return std::string(pictureHidden_ ? "LCD picture hidden" : "LCD picture shown");
             }}};
}

void Pcd8544::writeState(json::Object& state) const {
    // The array is put together as JSON text, each line quoted here, and goes in through raw() so
    // that it is not quoted again as a string.
    std::string lines = "[";
    for (unsigned line = 0; line < kBanks; ++line) lines += (line ? "," : "") + json::quote(text(line));
    std::string shown;
    // Two hex digits a column, bank after bank: 6 x 84 x 2 = 1008 characters. Column 2 of bank 1
    // starts at character (84 + 2) x 2 = 172.
    for (unsigned bank = 0; bank < kBanks; ++bank)
        for (unsigned x = 0; x < kColumns; ++x) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", shownColumn(x, bank));
            shown += hex;
        }
    json::Object lcd;
    lcd.add("reset", everReset_)
        .add("power", powerDown_ ? "down" : "on")
        .add("mode", modeName(mode_))
        .add("addressing", vertical_ ? "vertical" : "horizontal")
        .add("x", std::uint64_t{x_})
        .add("y", std::uint64_t{y_})
        .add("contrast", std::uint64_t{vop_})
        .add("bias", std::uint64_t{bias_})
        .add("temperature", std::uint64_t{temperature_})
        .raw("text", lines + "]")
        .add("shown", shown);
    state.raw("lcd", lcd.str());
}

std::optional<DeviceExpectation> Pcd8544::parseExpectation(std::string_view what, StepWords& words) {
    // Declines before taking a word, so `words` is untouched for other expectations.
    if (what != "lcd") return std::nullopt;
    const std::string kind = words.word("line, lit or dark");
    if (kind == "line") {
        const std::string number = words.word("a line number");
        unsigned line = 0;
        // The end check refuses a number with a tail such as "3x", which from_chars alone would
        // read as 3.
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), line);
        if (error != std::errc{} || end != number.data() + number.size() || line >= kBanks)
            throw std::invalid_argument("the LCD's lines are 0-" + std::to_string(kBanks - 1) + ", not " +
                                        json::quote(number));
        std::string wanted = words.quoted("the line's text");
        // text() drops trailing spaces, so the wanted text must lose them too or "HI " could never
        // match.
        wanted = wanted.substr(0, wanted.find_last_not_of(' ') + 1);
        return DeviceExpectation{
            "LCD line " + number + " " + json::quote(wanted),
            [this, line, wanted] {
                // Read again only after the glass changed: a wait checks at every edge of the bus.
                return [this, line, wanted, read = version_ - 1, holds = false]() mutable {
                    // `read` starts one behind version_, so the first check does read the glass;
                    // later checks reuse `holds` until version_ moves. Starting from version_ 0
                    // wraps to the largest value, which still differs.
                    if (read != version_) holds = text(line) == wanted;
                    read = version_;
                    return holds;
                };
            },
            [this, line] { return ", it shows " + json::quote(text(line)); },
        };
    }
    if (kind != "lit" && kind != "dark")
        throw std::invalid_argument("expect lcd takes line N \"TEXT\", or lit or dark X0,Y0 X1,Y1, not " +
                                    json::quote(kind));
    const bool lit = kind == "lit";
    const std::pair<unsigned, unsigned> from = point(words.word("a corner X,Y"));
    const std::pair<unsigned, unsigned> to = point(words.word("the opposite corner X,Y"));
    const auto [x0, y0] = from;
    const auto [x1, y1] = to;
    // The corners as pairs: clang 14 captures no structured bindings.
    const auto others = [this, lit, from, to] {
        // Counts the pixels that are not as wanted. The corners may come in either order and both
        // belong to the rectangle: 10,5 and 2,3 cover columns 2 to 10 and rows 3 to 5, 27 pixels.
        unsigned count = 0;
        for (unsigned y = std::min(from.second, to.second); y <= std::max(from.second, to.second); ++y)
            for (unsigned x = std::min(from.first, to.first); x <= std::max(from.first, to.first); ++x)
                count += pixel(x, y) != lit;
        return count;
    };
    // The step holds when no pixel differs, and its failure text reports how many do. The count is
    // taken afresh at each check.
    return DeviceExpectation{
        "the LCD " + kind + " from " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) +
            "," + std::to_string(y1),
        [others] { return [others] { return others() == 0; }; },
        [others, lit] { return ", " + std::to_string(others()) + " pixels of it are " + (lit ? "dark" : "lit"); },
    };
}

}  // namespace sim
