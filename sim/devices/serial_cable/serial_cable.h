#pragma once
// A null-modem cable between two UARTs of the board: the transmit line of each to the receive
// line of the other (UartLink, both ways). Its part's wires name the pins: "a_tx" and "a_rx" on
// one UART's pins, "b_tx" and "b_rx" on the other's. Its name, lower-cased, in the state
// ("cable_uart1_uart3" for the one --serial UART1=UART3 adds): the bytes each way and those lost. The flow-control
// lines are not in it: UART1 is the only module with them, so no two of them meet on one cable.
#include <memory>
#include <string>

#include "sim/devices/device.h"
#include "sim/devices/serial_cable/uart_link.h"

namespace sim {

class SerialCable : public Device {
public:
    struct End {
        Uart& uart;
        UartLink::Routed txRouted;  // the UART's transmit pin carries its transmitter
        UartLink::Routed rxRouted;  // its receive pin carries its receiver
    };

    SerialCable(std::string name, Clock& clock, End a, End b);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    const UartLink& aToB() const { return aToB_; }
    const UartLink& bToA() const { return bToA_; }

    void writeState(json::Object& state) const override;

private:
    UartLink aToB_;
    UartLink bToA_;
};

}  // namespace sim
