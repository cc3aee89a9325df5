/*
 * Turns a cable part's four named terminals into two checked ends and builds the SerialCable from
 * them. Wiring that mixes UARTs within an end, or joins a UART to itself, throws.
 */
#include "sim/devices/part.h"
#include "sim/devices/serial_cable/serial_cable.h"

namespace sim {

std::unique_ptr<Device> SerialCable::build(const PartSite& site) {
    const auto end = [&site](const char* tx, const char* rx) {
        Terminal& txPin = site.terminal(tx);
        Terminal& rxPin = site.terminal(rx);
        Uart& uart = site.blockBehind<Uart>(txPin);
        if (&site.blockBehind<Uart>(rxPin) != &uart)
            throw std::out_of_range(site.name() + ": " + tx + " and " + rx + " lead to two UARTs");
        rxPin.drive(Drive::High);  // the other end's transmitter idles high
        // Routing is asked afresh at each call, so later pin changes count; the terminals must
        // outlive these lambdas.
        return End{uart, [&txPin] { return txPin.routed(); }, [&rxPin] { return rxPin.routed(); }};
    };
    End a = end("a_tx", "a_rx");
    End b = end("b_tx", "b_rx");
    if (&a.uart == &b.uart) throw std::out_of_range(site.name() + ": both ends on one UART");
    return std::make_unique<SerialCable>(site.name(), site.clock(), std::move(a), std::move(b));
}

}  // namespace sim
