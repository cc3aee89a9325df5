#pragma once
// Cutting or wrapping a line of terminal text to the screen's width.
#include <string>
#include <vector>

namespace sim::front {

// `text` with at most `columns` printable characters (a UTF-8 character counting as one);
// control sequences (ESC [ ... final byte) are kept whole, so colours still end where they should.
std::string fitWidth(const std::string& text, int columns);

// `text` in rows of at most `columns` printable characters, each broken after its last space
// where it has one (a word longer than a row is cut), control sequences kept whole; at most
// `maxRows` rows, the last one cut.
std::vector<std::string> wrapWidth(const std::string& text, int columns, int maxRows);

}  // namespace sim::front
