#pragma once
// boardsim's GDB server: GDB's remote serial protocol on a TCP port, one client at a time,
// debugging the simulation it is attached to. The core starts halted at the reset vector and
// stays so until a client resumes it.
//
// Everything happens on the simulation's own thread. While the core runs, the server looks at
// the socket every few milliseconds of simulated time, for a new client and for
// the client's interrupt; while the core is halted for the debugger, the run waits inside the
// simulation's debugHalted signal and the server serves the client until it resumes the core.
// A client that goes away leaves the core running with no breakpoint or watchpoint.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/api/simulation.h"
#include "sim/debug/gdb_session.h"
#include "sim/debug/listen_address.h"
#include "sim/debug/simulation_target.h"

namespace sim::debug {

class GdbServer {
public:
    // How often a running core's server looks at the socket, in simulated time.
    static constexpr Cycles kPollInterval = milliseconds(5);

    // Listens at once; throws std::runtime_error with the system's reason when it cannot. The
    // core is halted from here on until a client resumes it.
    GdbServer(Simulation& simulation, const ListenAddress& address);
    ~GdbServer();
    GdbServer(const GdbServer&) = delete;
    GdbServer& operator=(const GdbServer&) = delete;

    std::uint16_t port() const { return port_; }  // the one bound (for port 0: the system's choice)

    // Emitted about every 20 ms of host time while the core waits for the client, so that a
    // front end can take its keys meanwhile.
    Signal<> waiting;
    // Stops serving a halted core: breakpoints and watchpoints go and it runs on (a front end
    // that quits while the core waits).
    void release();
    // The run is over with this exit status: a client still there is told so and let go.
    void finish(int status);
    // Further monitor commands for the clients (the board's inputs, from the front end).
    void addMonitorCommands(SimulationTarget::MonitorCommands commands) {
        target_.addMonitorCommands(std::move(commands));
    }

private:
    void onHalted();
    // Waits up to `timeoutMs` for a client or its bytes and serves them.
    void serve(int timeoutMs);
    void accept();
    void send(const std::string& bytes);
    void dropClient();

    Simulation& sim_;
    SimulationTarget target_;
    std::unique_ptr<GdbSession> session_;
    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
    bool released_ = false;
    Subscription halted_;
    Subscription polling_;  // the running core's look at the socket
};

}  // namespace sim::debug
