/*
 * Joins two UART ends with one UartLink per direction, crossing transmit to receive, and reports
 * per-direction delivery counts but a single loss count summed over both.
 */
#include "sim/devices/serial_cable/serial_cable.h"

#include "sim/input/lower_case.h"

namespace sim {

SerialCable::SerialCable(std::string name, Clock& clock, End a, End b)
    : Device(std::move(name)),
      aToB_(clock, a.uart, a.txRouted, b.uart, b.rxRouted),
      bToA_(clock, b.uart, b.txRouted, a.uart, a.rxRouted) {}

void SerialCable::writeState(json::Object& state) const {
    json::Object cable;
    cable.add("a_to_b", aToB_.delivered()).add("b_to_a", bToA_.delivered()).add("lost", aToB_.lost() + bToA_.lost());
    state.raw(lowerCase(name()), cable.str());
}

}  // namespace sim
