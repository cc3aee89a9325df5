#pragma once
// Backslash escapes in text to type: \r, \n, \t, \\, \" and \xHH (two hex digits).
#include <string>
#include <string_view>

namespace sim::front {

// Throws std::invalid_argument naming the bad escape.
std::string unescape(std::string_view text);

}  // namespace sim::front
