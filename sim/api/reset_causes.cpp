/*
 * Turns the cause bits held in RESC into a JSON array of names, read from the register table
 * without changing it.
 */
#include "sim/api/reset_causes.h"

#include "board/regs/sysctl.h"
#include "sim/board/board.h"
#include "sim/json/json.h"

namespace sim {

namespace {

struct CauseName {
    std::uint32_t bit;
    const char* name;
};
constexpr CauseName kCauses[] = {
    {RESC_EXT, "external"},
    {RESC_POR, "power-on"},
    {RESC_BOR, "brown-out"},
    {RESC_WDT0, "watchdog 0"},
    {RESC_SW, "software"},
    {RESC_WDT1, "watchdog 1"},
    {RESC_MOSCFAIL, "main oscillator failure"},
};

}  // namespace

std::string resetCauses(const Board& board) {
    std::string causes;
    const std::uint32_t resc = board.sysctl.registerTable().value(RESC);
    // Names follow the table's order, and several can appear; with no known bit set the result is
    // an empty array, [].
    for (const CauseName& c : kCauses)
        if (resc & c.bit) causes += (causes.empty() ? "" : ",") + json::quote(c.name);
    return "[" + causes + "]";
}

}  // namespace sim
