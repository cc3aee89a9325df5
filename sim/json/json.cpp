#include "sim/json/json.h"

#include <cstdio>

namespace sim::json {

std::string quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Control bytes, DEL and bytes above 0x7F as code points of the same value: the text
            // stays ASCII, so that an odd symbol name or console byte cannot make invalid UTF-8.
            if (const auto byte = static_cast<unsigned char>(c); byte < 0x20 || byte >= 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    return out + "\"";
}

Object& Object::raw(std::string_view key, std::string_view json) {
    if (text_.size() > 1) text_ += ",";
    text_ += quote(key);
    text_ += ":";
    text_ += json;
    return *this;
}

Object& Object::members(std::string_view objectText) {
    // Between the braces of "{...}"; "{}" has none.
    if (objectText.size() <= 2) return *this;
    if (text_.size() > 1) text_ += ",";
    text_ += objectText.substr(1, objectText.size() - 2);
    return *this;
}

Object& Object::add(std::string_view key, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return raw(key, text);
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace sim::json
