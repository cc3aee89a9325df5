#pragma once
// A host board with Port F and the console UART set up as the LED consoles set them up, the bytes
// the firmware writes to UARTDR collected in order, and typing into the receive FIFO.
#include <string>
#include <string_view>
#include <vector>

#include "board/regs/uart.h"
#include "ledconsole/led_port.h"
#include "sim/host/host_board.h"

namespace firmware_test {

class ConsoleHost {
public:
    ConsoleHost() {
        watch_ = host.registerAccessed.subscribe([this](const sim::RegisterAccess& a) {
            if (a.write && a.address == UART0_BASE + UARTDR) sent.push_back(static_cast<char>(a.value & UARTDR_DATA));
        });
        setUpLedPort();
        routeConsolePins();
        configureConsoleUart();
    }

    // Puts bytes in the receive FIFO at once, as if they had arrived while the firmware was busy.
    void arrive(std::string_view bytes) {
        for (const char c : bytes) host.board.uart0.receive(static_cast<std::uint8_t>(c));
    }

    // Bytes sent since the last call.
    std::string takeSent() { return std::exchange(sent, {}); }

    sim::HostBoard host;
    std::string sent;

private:
    sim::Subscription watch_;
};

}  // namespace firmware_test
