/*
 * Builds the display from its part on the board, passing the segment terminals in bit order, a
 * first and dp last, then the selects.
 */
#include "sim/devices/part.h"
#include "sim/devices/seven_segment/seven_segment.h"

namespace sim {

std::unique_ptr<Device> SevenSegmentDisplay::build(const PartSite& site) {
    const auto t = [&site](std::string_view name) { return &site.terminal(name); };
    return std::make_unique<SevenSegmentDisplay>(
        site.name(), site.clock(), std::array{t("a"), t("b"), t("c"), t("d"), t("e"), t("f"), t("g"), t("dp")},
        site.numbered<kDigits>("digit"));
}

}  // namespace sim
