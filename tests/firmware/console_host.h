#pragma once
// A host board with Port F and the console UART set up as the LED consoles set them up, the bytes
// the firmware writes to UARTDR collected in order, and typing into the receive FIFO.
#include <string>
#include <string_view>
#include <utility>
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

    // Has bytes arrive one at a time from now on, each as soon as the receive FIFO is empty, as
    // from a person typing while the firmware runs.
    void typeWhileRunning(std::string_view bytes) {
        typed_ = bytes;
        next_ = 0;
        feed_ = host.registerAccessed.subscribe([this](const sim::RegisterAccess&) {
            if (next_ < typed_.size() && host.board.uart0.receiveCount() == 0)
                host.board.uart0.receive(static_cast<std::uint8_t>(typed_[next_++]));
        });
    }
    bool allTyped() const { return next_ == typed_.size(); }

    int ledColour() const { return host.board.device<sim::RgbLed>("RGB LED").colour(); }
    sim::PushSwitch& sw1() { return host.board.device<sim::PushSwitch>("SW1"); }
    sim::PushSwitch& sw2() { return host.board.device<sim::PushSwitch>("SW2"); }

    // Bytes sent since the last call.
    std::string takeSent() { return std::exchange(sent, {}); }

    sim::HostBoard host;
    std::string sent;

private:
    sim::Subscription watch_;
    sim::Subscription feed_;
    std::string typed_;
    std::size_t next_ = 0;
};

}  // namespace firmware_test
