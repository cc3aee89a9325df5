#pragma once
// The terminals on the UARTs besides the console's, where --serial puts them: each on a new
// pseudo-terminal (its name on stderr), whose input is typed to the UART as it comes, or writing
// what it receives to a file. They are served on simulated time, whichever front end runs.
#include <fstream>
#include <memory>
#include <ostream>
#include <vector>

#include "sim/api/simulation.h"
#include "sim/frontends/options.h"
#include "sim/frontends/pty_console.h"

namespace sim::front {

class SerialPorts {
public:
    // How often pseudo-terminals are read and files flushed, in simulated time.
    static constexpr Cycles kServiceInterval = milliseconds(10);

    // Opens every port's pseudo-terminal or file; throws std::runtime_error for one that cannot be.
    SerialPorts(Simulation& sim, const std::vector<Options::SerialPort>& ports, std::ostream& notices);
    ~SerialPorts();
    SerialPorts(const SerialPorts&) = delete;
    SerialPorts& operator=(const SerialPorts&) = delete;

    // Types what each pseudo-terminal holds into its UART (as far as the terminal keeps up) and
    // flushes the files; throws std::runtime_error when a file cannot be written.
    void service();

private:
    struct Port {
        SerialConsole& terminal;
        std::string name;
        std::unique_ptr<PtyConsole> pty;
        std::unique_ptr<std::ofstream> file;
        std::string path;
        Subscription output;
    };
    std::vector<std::unique_ptr<Port>> ports_;
    Subscription periodic_;  // last: it calls service(), which needs the ports
};

}  // namespace sim::front
