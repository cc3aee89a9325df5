#pragma once
// The bytes that frame a terminal's control sequences: Escape, an introducer ('[' or 'O'), then
// parameters up to a final byte. Both what the terminal is sent and what its keys send use them.
namespace sim::front {

inline constexpr char kEscape = 0x1B;
// A control sequence ends at its first byte in this range.
inline constexpr char kFirstFinal = '@';
inline constexpr char kLastFinal = '~';

}  // namespace sim::front
