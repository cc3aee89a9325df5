#pragma once
// The board as it ships, its file compiled in: boards/ek-tm4c123gxl.json.
#include <string_view>

namespace sim {

extern const std::string_view kDefaultBoardPath;  // as the source tree has it, for messages
extern const std::string_view kDefaultBoardText;

}  // namespace sim
