#pragma once
// Words the user types (part names, scenario keywords, key names) match whatever their case.
#include <algorithm>
#include <cctype>
#include <string>

namespace sim {

inline std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace sim
