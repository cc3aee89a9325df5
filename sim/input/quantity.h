#pragma once
// Numbers with their unit as a user writes them in a step or at a key: "40%", "1.2V", "1200mV".
// Units are read in either case; a bare number is taken in the unit asked for.
#include <optional>
#include <string_view>

namespace sim {

// "40%" or "40": a share in percent.
std::optional<double> parsePercent(std::string_view word);
// "1.2V", "1.2" or "1200mV": volts.
std::optional<double> parseVolts(std::string_view word);

}  // namespace sim
