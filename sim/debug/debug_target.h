#pragma once
// What a GDB session needs from the machine it debugs. The session speaks the protocol; the
// target holds the state, so that the protocol can be tested against a fake one.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sim::debug {

enum class WatchKind { Write, Read, Access };

// Why the target is halted, as the stop reply tells it.
struct StopEvent {
    enum class Kind {
        Halted,       // at the start, or after a reset: stopped by the debugger
        Interrupted,  // the client's interrupt (Ctrl-C)
        Step,
        Breakpoint,
        Watchpoint,  // after the access at `address`
        Fault,       // a fault is about to enter its handler
        Exited,      // the program ended with `status`; the session is over
    };
    Kind kind = Kind::Halted;
    WatchKind watch = WatchKind::Write;
    std::uint32_t address = 0;
    int status = 0;
};

class DebugTarget {
public:
    virtual ~DebugTarget() = default;

    // By register number (target_description.h); nullopt / false: no such register.
    virtual std::optional<std::uint64_t> readRegister(unsigned number) = 0;
    virtual bool writeRegister(unsigned number, std::uint64_t value) = 0;
    // The bytes from `address` on as far as they can be accessed; returns how many were.
    virtual std::size_t readMemory(std::uint32_t address, std::span<std::uint8_t> bytes) = 0;
    virtual std::size_t writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) = 0;

    // False: the target cannot place it there.
    virtual bool setBreakpoint(std::uint32_t address, bool present) = 0;
    virtual bool setWatchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length, bool present) = 0;

    // The target runs (or executes one instruction) until it stops; the session is told then.
    virtual void resume(bool step) = 0;
    // Asks a running target to stop as soon as it can (StopEvent::Interrupted).
    virtual void interrupt() = 0;
    // The chip's reset; the target stays halted at the reset vector.
    virtual void reset() = 0;
    // Simulated time and instructions, for "monitor time".
    virtual std::string timeReport() const = 0;
    // The target's own monitor commands (the board's inputs, ...): what to show for `command`,
    // or nullopt for one it does not know; and their lines of the help.
    virtual std::optional<std::string> monitorCommand(std::string_view /*command*/) { return std::nullopt; }
    virtual std::string monitorHelp() const { return {}; }
    // The client leaves: every breakpoint and watchpoint goes, and the target runs on freely.
    virtual void detach() = 0;
    // The client ends the program: the chip is reset and held at the reset vector until the
    // client runs it again.
    virtual void kill() = 0;
};

}  // namespace sim::debug
