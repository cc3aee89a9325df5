#pragma once
// Cutting a line of terminal text to the screen's width.
#include <string>

namespace sim::front {

// `text` with at most `columns` printable characters; control sequences (ESC [ ... final byte)
// are kept whole, so colours still end where they should.
std::string fitWidth(const std::string& text, int columns);

}  // namespace sim::front
