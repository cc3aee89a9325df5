#pragma once
// How a symbol of an image is shown to the user: C++ names demangled, without the parameter list
// and the anonymous namespace, so a file-local function reads as the source names it.
#include <string>

namespace sim {

std::string displayName(const std::string& symbol);

}  // namespace sim
