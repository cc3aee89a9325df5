#pragma once
// The simulated board as a GDB session's target: the core's registers and memory, its
// breakpoints, watchpoints and steps, and the chip's reset.
#include <functional>
#include <set>
#include <tuple>

#include "sim/api/simulation.h"
#include "sim/debug/debug_target.h"

namespace sim::debug {

class SimulationTarget : public DebugTarget {
public:
    explicit SimulationTarget(Simulation& simulation) : sim_(simulation) {}

    std::optional<std::uint64_t> readRegister(unsigned number) override;
    bool writeRegister(unsigned number, std::uint64_t value) override;
    std::size_t readMemory(std::uint32_t address, std::span<std::uint8_t> bytes) override;
    std::size_t writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override;
    bool setBreakpoint(std::uint32_t address, bool present) override;
    bool setWatchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length, bool present) override;
    void resume(bool step) override;
    void interrupt() override;
    void reset() override;
    std::string timeReport() const override;
    std::optional<std::string> monitorCommand(std::string_view command) override;
    std::string monitorHelp() const override { return extraMonitor_.help; }
    void detach() override;
    void kill() override;

    // Every breakpoint and watchpoint removed; a halted core runs on.
    void release();

    // Monitor commands a front end brings (the board's inputs); `run` returns nullopt for a
    // command that is not one of them.
    struct MonitorCommands {
        std::string help;
        std::function<std::optional<std::string>(std::string_view command)> run;
    };
    void addMonitorCommands(MonitorCommands commands) { extraMonitor_ = std::move(commands); }

private:
    Simulation& sim_;
    MonitorCommands extraMonitor_;
    std::set<std::uint32_t> breakpoints_;
    std::set<std::tuple<std::uint32_t, std::uint32_t, Emulator::Access>> watchpoints_;
};

// What the core's debug halt tells the client.
StopEvent stopEventOf(const Emulator::DebugStop& stop);

}  // namespace sim::debug
