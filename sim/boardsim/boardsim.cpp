// boardsim: runs a firmware image on the simulated board, interactively or in batch.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "sim/api/simulation.h"
#include "sim/board/board_file.h"
#include "sim/board/wiring.h"
#include "sim/debug/gdb_server.h"
#include "sim/frontends/batch.h"
#include "sim/frontends/board_monitor.h"
#include "sim/frontends/code_reports.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/interactive.h"
#include "sim/frontends/options.h"
#include "sim/frontends/pty_console.h"
#include "sim/frontends/replaced_file.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/serial_ports.h"
#include "sim/frontends/stop_signals.h"
#include "sim/frontends/vcd_writer.h"
#include "sim/input/user_text.h"
#include "sim/web/web_frontend.h"

namespace {

// Every pin change of ports A-F into the dump for as long as the simulation runs, with what the
// board joins to each pin in its header, the console's lines drawn bit by bit.
struct VcdAttachment {
    std::unique_ptr<sim::front::VcdWriter> writer;
    std::vector<sim::Subscription> pins;
};

char vcdLevel(sim::Level level) { return level == sim::Level::High ? '1' : level == sim::Level::Low ? '0' : 'z'; }

VcdAttachment attachVcd(sim::Simulation& sim, std::ostream& file) {
    std::vector<sim::front::VcdWriter::Port> ports;
    for (unsigned i = 0; i < sim::PinId::kCount; ++i) {
        const sim::PinId pin = sim::PinId::fromIndex(i);
        if (pin.pin == 0) ports.push_back({pin.port, {}});
        ports.back().levels.push_back(vcdLevel(sim.pinLevel(pin)));
    }
    // What the board file joins to each pin, and the links between pins, for whoever reads the dump.
    std::vector<std::string> notes;
    std::array<std::string, sim::PinId::kCount> joined;
    for (const sim::Part& part : sim.wiring().parts)
        for (const sim::Wire& wire : part.wires) {
            std::string& text = joined[wire.pin.index()];
            text += (text.empty() ? "" : ", ") + part.name + " " + wire.terminal;
        }
    for (unsigned i = 0; i < sim::PinId::kCount; ++i)
        if (!joined[i].empty()) notes.push_back(sim::PinId::fromIndex(i).name() + ": " + joined[i]);
    for (const sim::Link& link : sim.wiring().links)
        notes.push_back(link.a.name() + " and " + link.b.name() + ": joined by " + link.name);
    VcdAttachment vcd{std::make_unique<sim::front::VcdWriter>(file, ports, notes), {}};
    vcd.pins = sim.watchPins([writer = vcd.writer.get()](sim::PinId pin, const sim::Net::Change& change) {
        writer->change(change.at, pin.port, pin.pin, vcdLevel(change.level));
    });
    sim.traceSerialLines();
    return vcd;
}

int run(const std::vector<std::string>& args) {
    using namespace sim::front;
    const Options options = parseOptions(args);
    if (options.help) {
        std::cout << usageText();
        return kExitOk;
    }
    if (options.version) {
        std::cout << "boardsim " << BOARDSIM_VERSION << "\n";
        return kExitOk;
    }
    // Check every input before the run starts. Each file appears only once it is whole.
    std::shared_ptr<const sim::Wiring> board;
    if (options.board) board = std::make_shared<const sim::Wiring>(sim::loadBoardFile(*options.board));
    std::optional<ReplacedFile> stateFile;
    if (options.stateFile && !stateFile.emplace(*options.stateFile).ok())
        throw std::runtime_error("cannot write the state file " + sim::shown(*options.stateFile, sim::kShownPath) +
                                 ": " + std::strerror(errno));
    // The dump outlives the simulation, whose pin listeners write to it until the end.
    std::optional<ReplacedFile> vcdFile;
    VcdAttachment vcd;
    sim::Simulation simulation(options.image, {.board = std::move(board),
                                               .wiring = options.wiring(),
                                               .line = options.line,
                                               .flashFile = options.flashFile,
                                               .eepromFile = options.eepromFile,
                                               .spiFlashFile = options.spiFlashFile});
    if (!simulation.hasConsole() && (!options.typed.empty() || options.serial == Options::Serial::Pty))
        throw std::runtime_error(std::string(options.typed.empty() ? "--serial pty" : "--type") +
                                 ": the board has no serial console");
    // The scenario's steps are the board's devices' steps.
    std::optional<Scenario> scenario;
    if (options.script) scenario = loadScenario(*options.script, simulation.devices());
    if (options.vcd) {
        if (!vcdFile.emplace(*options.vcd).ok())
            throw std::runtime_error("cannot write the VCD file " + sim::shown(*options.vcd, sim::kShownPath) + ": " +
                                     std::strerror(errno));
        vcd = attachVcd(simulation, vcdFile->stream());
    }
    // Coverage and the profile observe the core from its first instruction.
    std::optional<CodeReports> reports;
    if (options.coverage || options.profile)
        reports.emplace(simulation, options.image, options.coverage, options.profile);
    if (!options.typed.empty()) simulation.type(options.typed);
    std::unique_ptr<PtyConsole> pty;
    if (options.serial == Options::Serial::Pty) {
        pty = std::make_unique<PtyConsole>();
        std::cerr << "boardsim: console on " << pty->name() << std::endl;
    }
    const SerialPorts serialPorts(simulation, std::cerr);
    sim::Subscription semihostingOutput;
    if (options.semihosting) {
        simulation.setSemihosting(true);
        semihostingOutput =
            simulation.semihostingOutput().subscribe([](std::string_view text) { std::cerr << text << std::flush; });
    }

    std::unique_ptr<sim::debug::GdbServer> gdb;
    if (options.gdb) {
        gdb = std::make_unique<sim::debug::GdbServer>(simulation, *options.gdb);
        gdb->addMonitorCommands(boardMonitorCommands(simulation));
        const std::string where = options.gdb->host + ":" + std::to_string(gdb->port());
        if (!options.gdb->loopback())
            std::cerr << "boardsim: WARNING: the GDB server on " << where
                      << " is open to other machines; whoever connects controls the board and reads its memory"
                      << std::endl;
        std::cerr << "boardsim: waiting for GDB on " << where << " (target extended-remote " << where << ")"
                  << std::endl;
    }

    const int status = options.batch()
                           ? runBatch(simulation, options, scenario ? &*scenario : nullptr,
                                      stateFile ? &*stateFile : nullptr, std::cout, std::cerr, pty.get(), gdb.get())
                       : options.web ? sim::web::runWeb(simulation, options, WEB_ASSETS, gdb.get())
                                     : runInteractive(simulation, options, pty.get(), gdb.get());
    if (gdb) gdb->finish(status);
    if (options.unmodelled)
        for (const sim::UnmodelledAccesses::Entry& e : simulation.unmodelledAccesses())
            std::cerr << "boardsim: unmodelled access: " << e.describe() << "\n";
    if (reports) reports->write();
    if (vcd.writer) vcd.writer->finish(simulation.now());
    // A full disk must not pass for a complete dump.
    if (vcd.writer && !vcdFile->commit())
        throw std::runtime_error("writing the VCD file " + sim::shown(*options.vcd, sim::kShownPath) +
                                 " failed: " + std::strerror(errno));
    return status;
}

}  // namespace

// SIGINT and SIGTERM are caught before anything else runs, the libraries' initialisers included,
// so that no moment lets a signal kill the run.
[[gnu::used, gnu::section(".preinit_array")]] void (*const catchSignalsFirst)() = sim::front::catchStopSignals;

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const sim::front::UsageError& e) {
        std::cerr << "boardsim: " << e.what() << "\n" << sim::front::usageText();
    } catch (const std::exception& e) {  // a bad image or scenario file: the message says which
        std::cerr << "boardsim: " << e.what() << "\n";
    }
    return sim::front::kExitBadInput;
}
