#include "sim/input/user_text.h"

#include <cstdio>

namespace sim {

namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr std::string_view kEllipsis = "\u2026";

// Length of the valid UTF-8 sequence at the start of `text` (overlong forms, surrogates and code
// points past U+10FFFF are not valid), 0 if there is none.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

char32_t codePoint(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = byte(0) & kLeadBits[sequence.size()];
    for (std::size_t i = 1; i < sequence.size(); ++i) point = point << 6 | (byte(i) & 0x3F);
    return point;
}

// Characters a terminal shows as nothing, as a space that is not one, or acts upon: the C1
// controls, the no-break, typographic and ideographic spaces, the soft hyphen, zero-width,
// joining and direction marks, the line and paragraph separators, the byte order mark.
bool invisible(char32_t point) {
    return (point >= 0x80 && point <= 0xA0) || point == 0xAD || point == 0x1680 || point == 0x180E ||
           (point >= 0x2000 && point <= 0x200F) || (point >= 0x2028 && point <= 0x202F) ||
           (point >= 0x205F && point <= 0x206F) || point == 0x3000 || point == 0xFEFF;
}

}  // namespace

std::string shown(std::string_view text, std::size_t characters) {
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        if (count == characters) return out + std::string(kEllipsis);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= ' ' && c < kDelete) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (const std::size_t length = c > kDelete ? utf8Length(text.substr(i)) : 0; length > 0) {
            const char32_t point = codePoint(text.substr(i, length));
            if (invisible(point)) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(point));
                out += escaped;
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
            ++i;
        }
    }
    return out;
}

}  // namespace sim
