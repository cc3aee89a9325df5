/*
 * Builds the keypad from its part's four row and four column terminals.
 */
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/part.h"

namespace sim {

std::unique_ptr<Device> Keypad::build(const PartSite& site) {
    return std::make_unique<Keypad>(site.name(), site.clock(), site.numbered<kRows>("row"),
                                    site.numbered<kColumns>("col"));
}

}  // namespace sim
