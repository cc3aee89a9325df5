/*
 * Copies the text byte by byte and replaces each backslash escape with the byte it stands for,
 * throwing at the first escape it cannot resolve.
 */
#include "sim/frontends/escapes.h"

#include <charconv>
#include <stdexcept>

#include "sim/input/user_text.h"

namespace sim::front {

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) throw std::invalid_argument("a lone backslash ends the text");
        switch (text[i]) {
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'x': {
            unsigned value = 0;
            const char* digits = text.data() + i + 1;
            // Here i is at the x. In `\x1b` size - i is 3, so end is digits + 2; in `\x1` it is 2,
            // end falls on the text's end, one digit away, and the length check below throws.
            const char* end = text.size() - i > 2 ? digits + 2 : text.data() + text.size();
            const auto result = std::from_chars(digits, end, value, 16);
            // from_chars stops at the first non-hex character, so `\x1g` leaves ptr short of end
            // and is refused.
            if (end - digits != 2 || result.ptr != end)
                throw std::invalid_argument("\\x needs two hex digits, e.g. \\x1b");
            out.push_back(static_cast<char>(value));
            i += 2;
            break;
        }
        default: throw std::invalid_argument("unknown escape \\" + shown(text.substr(i, 1)));
        }
    }
    return out;
}

}  // namespace sim::front
