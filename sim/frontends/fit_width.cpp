#include "sim/frontends/fit_width.h"

#include "sim/frontends/control_sequences.h"

namespace sim::front {

namespace {

// The index of the last byte of the control sequence that starts at `i`, or `i` for a printable
// character.
std::size_t sequenceEnd(const std::string& text, std::size_t i) {
    if (text[i] != kEscape || i + 1 >= text.size() || text[i + 1] != '[') return i;
    std::size_t end = i + 2;
    while (end < text.size() && (text[end] < kFirstFinal || text[end] > kLastFinal)) ++end;
    return end;
}

// A byte that continues a UTF-8 character: it takes no column of its own.
bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string fitWidth(const std::string& text, int columns) {
    std::string out;
    int shown = 0;
    bool kept = false;  // the character the continuation bytes belong to
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t end = sequenceEnd(text, i); end != i) {
            out.append(text, i, end + 1 - i);
            i = end;
        } else if (continuation(text[i])) {
            if (kept) out.push_back(text[i]);
        } else {
            kept = shown < columns;
            if (!kept) continue;
            out.push_back(text[i]);
            ++shown;
        }
    }
    return out;
}

std::vector<std::string> wrapWidth(const std::string& text, int columns, int maxRows) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size() && static_cast<int>(rows.size()) + 1 < maxRows) {
        // Walk one row's worth of printable characters, noting the last space.
        int shown = 0;
        std::size_t i = start;
        std::size_t lastSpace = std::string::npos;
        while (i < text.size() && (shown < columns || sequenceEnd(text, i) != i)) {
            const std::size_t end = sequenceEnd(text, i);
            if (end == i) {
                if (text[i] == ' ') lastSpace = i;
                ++shown;
            }
            i = end + 1;
        }
        if (i >= text.size()) break;  // the rest fits this row
        // A row that ends just before a space breaks there; otherwise after its last space.
        const std::size_t cut = text[i] == ' ' || lastSpace == std::string::npos || lastSpace <= start ? i : lastSpace;
        std::size_t rowEnd = cut;
        while (rowEnd > start && text[rowEnd - 1] == ' ') --rowEnd;
        rows.push_back(text.substr(start, rowEnd - start));
        start = cut;
        while (start < text.size() && text[start] == ' ') ++start;
    }
    rows.push_back(fitWidth(text.substr(std::min(start, text.size())), columns));
    return rows;
}

}  // namespace sim::front
