#pragma once
// The host ends of the board's serial terminals besides the console: a terminal part whose
// settings ask for one gets a new pseudo-terminal (its name on stderr), whose input is typed to
// the UART as it comes, and a file its part names gets what it receives. They are served on
// simulated time, whichever front end runs.
#include <fstream>
#include <memory>
#include <ostream>
#include <vector>

#include "sim/api/simulation.h"
#include "sim/frontends/pty_console.h"

namespace sim::front {

class SerialPorts {
public:
    // How often pseudo-terminals are read and files flushed, in simulated time.
    static constexpr Time kServiceInterval = milliseconds(10);

    // Opens every terminal's pseudo-terminal and file; throws std::runtime_error for one that
    // cannot be.
    SerialPorts(Simulation& sim, std::ostream& notices);
    ~SerialPorts();
    SerialPorts(const SerialPorts&) = delete;
    SerialPorts& operator=(const SerialPorts&) = delete;

    // Types what each pseudo-terminal holds into its UART (as far as the terminal keeps up) and
    // flushes the files; throws std::runtime_error when a file cannot be written.
    void service();

private:
    struct Port {
        SerialConsole& terminal;
        std::unique_ptr<PtyConsole> pty;
        std::unique_ptr<std::ofstream> file;
        std::string path;
        std::vector<Subscription> output;
    };
    std::vector<std::unique_ptr<Port>> ports_;
    Subscription periodic_;  // last: it calls service(), which needs the ports
};

}  // namespace sim::front
