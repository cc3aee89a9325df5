#pragma once
// The user's own text (a token, a file name) shown inside a message so that it cannot disturb the
// terminal or hide what it is: control bytes, DEL and bytes that are not valid UTF-8 appear as
// \xHH (a NUL as \x00), characters that show as nothing or steer the terminal (C1 controls,
// zero-width and direction marks, the byte order mark) as \uHHHH, and text longer than a
// message can use is cut with an ellipsis.
#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

inline constexpr std::size_t kShownToken = 40;  // characters of a token shown in a message
inline constexpr std::size_t kShownPath = 200;  // a file name is cut only when it is absurdly long

std::string shown(std::string_view text, std::size_t characters = kShownToken);

}  // namespace sim
