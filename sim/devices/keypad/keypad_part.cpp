/*
 * Makes the keypad from its part's site: four "row" terminals, four "col" terminals and the
 * board's clock for timed releases.
 */
#include "sim/board/board.h"
#include "sim/board/wiring.h"
#include "sim/devices/keypad/keypad.h"

namespace sim {

std::unique_ptr<Device> Keypad::build(const PartSite& site) {
    return std::make_unique<Keypad>(site.name(), site.board.clock, site.numbered<kRows>("row"),
                                    site.numbered<kColumns>("col"));
}

}  // namespace sim
