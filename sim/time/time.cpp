/*
 * Turns seconds into picoseconds, held within Time's range, and prints a Time.
 */
#include "sim/time/time.h"

#include <cmath>
#include <ostream>

namespace sim {

Time fromSeconds(double s) {
    // The negated test also sends NaN to zero.
    if (!(s > 0)) return {};
    const double ps = std::round(s * static_cast<double>(kPicosecondsPerSecond));
    if (ps >= static_cast<double>(Time::never().picoseconds())) return Time::never();
    return picoseconds(static_cast<std::uint64_t>(ps));
}

std::ostream& operator<<(std::ostream& out, Time t) { return out << t.picoseconds() << "ps"; }

}  // namespace sim
