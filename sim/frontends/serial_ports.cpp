#include "sim/frontends/serial_ports.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/input/user_text.h"

namespace sim::front {

SerialPorts::SerialPorts(Simulation& sim, const std::vector<Options::SerialPort>& ports, std::ostream& notices) {
    for (const Options::SerialPort& spec : ports) {
        if (spec.kind == Options::SerialPort::Kind::Cable) continue;  // the board's own wiring
        const std::string name = "UART" + std::to_string(spec.uart);
        auto port = std::make_unique<Port>(Port{sim.device<SerialConsole>(name), name, {}, {}, spec.file, {}});
        if (spec.kind == Options::SerialPort::Kind::Pty) {
            port->pty = std::make_unique<PtyConsole>(name);
            notices << "boardsim: " << name << " on " << port->pty->name() << std::endl;
            port->output = port->terminal.received.subscribe(
                [pty = port->pty.get()](Cycles, char c) { pty->write(std::string(1, c)); });
        } else {
            port->file = std::make_unique<std::ofstream>(spec.file, std::ios::binary | std::ios::trunc);
            if (!*port->file)
                throw std::runtime_error("cannot write " + name + "'s file " + shown(spec.file, kShownPath) + ": " +
                                         std::strerror(errno));
            port->output =
                port->terminal.received.subscribe([file = port->file.get()](Cycles, char c) { file->put(c); });
        }
        ports_.push_back(std::move(port));
    }
    if (!ports_.empty()) periodic_ = sim.every(kServiceInterval, [this] { service(); });
}

SerialPorts::~SerialPorts() {
    for (const auto& port : ports_)
        if (port->file) port->file->flush();
}

void SerialPorts::service() {
    for (const auto& port : ports_) {
        // Input waits in the pseudo-terminal while the terminal has not sent what came before.
        if (port->pty && port->terminal.pendingInput() < PtyConsole::kReadLimit) port->terminal.type(port->pty->read());
        if (port->file && !port->file->flush())
            throw std::runtime_error("writing " + port->name + "'s file " + shown(port->path, kShownPath) +
                                     " failed: " + std::strerror(errno));
    }
}

}  // namespace sim::front
