/*
 * Connects serial-terminal parts to pseudo-terminals and files on the host. Output goes out
 * through subscriptions, one character at a time as the terminal receives it. Input and flushing
 * wait for service(), which the simulation calls every kServiceInterval. The destructor flushes
 * what files received after the last such call.
 */
#include "sim/frontends/serial_ports.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/board/wiring.h"
#include "sim/input/user_text.h"

namespace sim::front {

SerialPorts::SerialPorts(Simulation& sim, std::ostream& notices) {
    for (const Part& part : sim.wiring().parts) {
        if (part.type != "serial-terminal") continue;
        const bool pty = part.settings.flag(SerialConsole::kPtySetting);
        const std::string& path = part.settings.file;
        if (!pty && path.empty()) continue;  // for scenarios and the web page only
        // The callbacks below hold plain pointers to the pty and file, which stay put on the heap
        // when ports_ grows. output is the last member of Port, so it is destroyed before them.
        auto port = std::make_unique<Port>(Port{sim.device<SerialConsole>(part.name), {}, {}, path, {}});
        if (pty) {
            port->pty = std::make_unique<PtyConsole>(part.name);
            notices << "boardsim: " << part.name << " on " << port->pty->name() << std::endl;
            port->output.push_back(port->terminal.received.subscribe(
                [pty = port->pty.get()](Time, char c) { pty->write(std::string(1, c)); }));
        }
        if (!path.empty()) {
            port->file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
            if (!*port->file)
                throw std::runtime_error("cannot write " + part.name + "'s file " + shown(path, kShownPath) + ": " +
                                         std::strerror(errno));
            port->output.push_back(
                port->terminal.received.subscribe([file = port->file.get()](Time, char c) { file->put(c); }));
        }
        ports_.push_back(std::move(port));
    }
    // With no port to serve, nothing is scheduled.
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
        // A failed put() leaves the stream in its failed state, so errors since the last call show
        // up here too.
        if (port->file && !port->file->flush())
            throw std::runtime_error("writing " + port->terminal.name() + "'s file " + shown(port->path, kShownPath) +
                                     " failed: " + std::strerror(errno));
    }
}

}  // namespace sim::front
