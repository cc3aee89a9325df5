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
//
// The server never waits on a client: replies queue in a bounded buffer that drains as the
// client reads, the client's requests are not read while it is full, and a client that leaves
// it full for kStallLimit of host time is disconnected. A second client is refused with an
// error reply.
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/api/simulation.h"
#include "sim/debug/gdb_session.h"
#include "sim/debug/listen_address.h"
#include "sim/debug/simulation_target.h"

namespace sim::debug {

class GdbServer {
public:
    // How often a running core's server looks at the socket, in simulated time.
    static constexpr Time kPollInterval = milliseconds(5);
    // Replies waiting for the client to read them, beyond which its requests wait unread.
    static constexpr std::size_t kOutputLimit = 256 * 1024;
    // How long the client may leave that buffer full before it is let go.
    static constexpr std::chrono::seconds kStallLimit{2};

    // Listens at once; throws std::runtime_error with the system's reason when it cannot. The
    // core is halted from here on until a client resumes it. Clients let go or refused are told
    // of on `notices`, one line each.
    GdbServer(Simulation& simulation, const ListenAddress& address, std::ostream& notices = std::cerr);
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
    // Waits up to `timeoutMs` for a client, its bytes or room for its replies, and serves them.
    void serve(int timeoutMs);
    // Hands the client's bytes read so far to the session while its replies fit the buffer.
    void process();
    void accept();
    void refuse();
    void send(const std::string& bytes);
    void flush();
    void flushWithin(int timeoutMs);  // waits up to that long for the client to take the rest
    void dropClient();
    void letGo(const std::string& why);  // drops the client and frees the core

    Simulation& sim_;
    std::ostream& notices_;
    SimulationTarget target_;
    std::unique_ptr<GdbSession> session_;
    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
    bool released_ = false;
    std::string input_;   // read from the client, not yet handed to the session
    std::string output_;  // for the client, not yet taken by its socket
    std::optional<std::chrono::steady_clock::time_point> fullSince_;  // the output buffer is full since
    struct Refused {  // a second client, answered with a refusal for a while
        int fd;
        std::chrono::steady_clock::time_point since;
        PacketReader reader;
    };
    std::vector<Refused> refused_;
    Subscription halted_;
    Subscription polling_;  // the running core's look at the socket
};

}  // namespace sim::debug
