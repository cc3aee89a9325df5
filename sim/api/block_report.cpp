/*
 * Builds the JSON text for reset causes, timers and watchdogs from a board it only reads. The
 * causes come from RESC through a table of bits and names. One pass over the chip's blocks then
 * sorts timers and watchdogs into two comma-separated lists by their dynamic type, and the three
 * lists go out as the members of one object.
 */
#include "sim/api/block_report.h"

#include "board/regs/sysctl.h"
#include "sim/board/board.h"
#include "sim/json/json.h"
#include "sim/peripherals/timer/timer.h"
#include "sim/peripherals/watchdog/watchdog.h"

namespace sim {

namespace {

struct CauseName {
    std::uint32_t bit;
    const char* name;
};
// RESC can hold several causes at once: each set bit gives a name, in this table's order, and a
// set bit without a row here is not reported.
constexpr CauseName kCauses[] = {
    {RESC_EXT, "external"},
    {RESC_POR, "power-on"},
    {RESC_BOR, "brown-out"},
    {RESC_WDT0, "watchdog 0"},
    {RESC_SW, "software"},
    {RESC_WDT1, "watchdog 1"},
    {RESC_MOSCFAIL, "main oscillator failure"},
};

// A block whose row names no clock gate counts as clocked.
bool clocked(const Board& board, const Chip::Entry& e) {
    return !e.row.gate || board.sysctl.clocked(e.row.gate->kind, e.row.gate->instance);
}

std::string list(const std::string& items) { return "[" + items + "]"; }
// Puts a comma only between items: "" with x gives x, and x with y gives x,y.
std::string joined(const std::string& items, const std::string& item) {
    return items + (items.empty() ? "" : ",") + item;
}

}  // namespace

std::string blockReport(const Board& board) {
    std::string causes;
    const std::uint32_t resc = board.sysctl.registerTable().value(RESC);
    for (const CauseName& c : kCauses)
        if (resc & c.bit) causes = joined(causes, json::quote(c.name));

    std::string timers;
    std::string watchdogs;
    for (const Chip::Entry& e : board.chip.blocks()) {
        if (!clocked(board, e)) continue;
        // A block that is neither a timer nor a watchdog fails both casts and adds nothing.
        if (const auto* timer = dynamic_cast<const Timer*>(e.block.get())) {
            json::Object entry;
            entry.add("block", e.row.name).add("configuration", timer->configurationName());
            for (unsigned h = 0; h < Timer::kHalves; ++h) {
                json::Object half;
                half.add("mode", timer->modeName(h))
                    .add("counting", timer->counting(h))
                    .add("value", std::uint64_t{timer->value(h)});
                entry.raw(h == 0 ? "a" : "b", half.str());
            }
            timers = joined(timers, entry.str());
        } else if (const auto* watchdog = dynamic_cast<const Watchdog*>(e.block.get())) {
            json::Object entry;
            entry.add("block", e.row.name)
                .add("counting", watchdog->counting())
                .add("value", std::uint64_t{watchdog->count()})
                .add("interrupt", watchdog->interruptRaised())
                .add("reset_enabled", watchdog->resetEnabled())
                .add("locked", watchdog->writesLocked());
            watchdogs = joined(watchdogs, entry.str());
        }
    }
    json::Object out;
    // The lists are JSON text already, so they go in raw; add would treat them as strings to
    // quote.
    out.raw("reset_causes", list(causes)).raw("timers", list(timers)).raw("watchdogs", list(watchdogs));
    return out.str();
}

}  // namespace sim
