/*
 * Carries the firmware's register accesses and waits to the one board that is alive. An access is
 * counted, moves the clock on, tests the stop conditions, and only then reaches the bus and the
 * observers; a read finally fires the read triggers now due. A stop condition that holds throws
 * StopRun through the firmware routine, and run() catches it.
 */
#include "sim/host/host_board.h"

#include <algorithm>

#include "board/regs/core.h"

namespace sim {

namespace {

HostBoard* currentBoard = nullptr;

}  // namespace

HostBoard::HostBoard(const WiringOptions& wiring) : HostBoard(boardWiring(wiring)) {}

HostBoard::HostBoard(const Wiring& wiring) : board(wiring) {
    // A throw here means this object's destructor never runs, so the board already alive stays the
    // current one.
    if (currentBoard) throw std::logic_error("a HostBoard is already alive");
    currentBoard = this;
    board.bus.setStrict(true);
}

HostBoard::~HostBoard() { currentBoard = nullptr; }

HostBoard& HostBoard::current() {
    if (!currentBoard) throw std::logic_error("register access with no HostBoard alive");
    return *currentBoard;
}

void HostBoard::stopAt(Time when) {
    stopWhen([this, when] { return board.clock.now() >= when; },
             "model time reached " + std::to_string(when.picoseconds()) + " ps");
}

void HostBoard::stopAfterPortReads(char port, std::uint64_t reads) {
    const GpioPort& p = board.gpio(port);
    // The target is absolute: with 10 reads made and 3 asked for it is 13. The stop is tested
    // before an access, so the 13th read still completes and the next access or wait ends the run.
    const std::uint64_t target = p.dataReads() + reads;
    stopWhen([&p, target] { return p.dataReads() >= target; },
             std::string("Port ") + port + " GPIODATA read " + std::to_string(reads) + " times");
}

void HostBoard::stopWhen(std::function<bool()> holds, std::string reason) {
    stops_.push_back({std::move(holds), std::move(reason)});
}

void HostBoard::pressAt(PushSwitch& sw, Time when) {
    // The event holds a reference, so the switch has to outlive it.
    board.clock.schedule(when, [&sw] { sw.press(); });
}

void HostBoard::releaseAt(PushSwitch& sw, Time when) {
    board.clock.schedule(when, [&sw] { sw.release(); });
}

void HostBoard::pressAfterPortReads(PushSwitch& sw, std::uint64_t reads) {
    afterPortReads(board.gpio(sw.contact().pin().port), reads, [&sw] { sw.press(); });
}

void HostBoard::releaseAfterPortReads(PushSwitch& sw, std::uint64_t reads) {
    afterPortReads(board.gpio(sw.contact().pin().port), reads, [&sw] { sw.release(); });
}

void HostBoard::afterPortReads(GpioPort& port, std::uint64_t reads, std::function<void()> action) {
    // Triggers are looked at only after a register read, so a count of zero has to act at once.
    if (reads == 0) {
        action();
        return;
    }
    readTriggers_.push_back({&port, port.dataReads() + reads, std::move(action)});
}

std::optional<StopRun> HostBoard::run(const std::function<void()>& routine) {
    try {
        routine();
    } catch (const StopRun& stop) {
        // Only StopRun ends here; any other exception, such as a BusError, goes on to the caller.
        return stop;
    }
    return std::nullopt;
}

void HostBoard::checkStops() {
    const auto it = std::find_if(stops_.begin(), stops_.end(), [](const Stop& s) { return s.holds(); });
    if (it == stops_.end()) return;
    // The reason is copied into the exception first, because clear() destroys the Stop that `it`
    // points to.
    StopRun stop(it->reason);
    stops_.clear();
    throw stop;
}

void HostBoard::runReadTriggers() {
    // An action may add triggers, so collect the due ones before running any.
    std::vector<std::function<void()>> due;
    std::erase_if(readTriggers_, [&due](ReadTrigger& t) {
        if (t.port->dataReads() < t.atReads) return false;
        // The action is moved out and its trigger erased, so it fires once.
        due.push_back(std::move(t.action));
        return true;
    });
    for (auto& action : due) action();
}

void HostBoard::beginAccess() {
    ++registerAccesses_;
    // Time moves before the bus is reached, so an input scheduled within these cycles is already
    // seen by this access.
    board.clock.advanceByCycles(kRegisterAccessCycles);  // also runs the events now due
    checkStops();
}

std::uint32_t HostBoard::registerRead(std::uint32_t address) {
    beginAccess();
    const std::uint32_t value = board.bus.read(address);
    registerAccessed.emit({false, address, value});
    runReadTriggers();
    return value;
}

void HostBoard::registerWrite(std::uint32_t address, std::uint32_t value) {
    beginAccess();
    board.bus.write(address, value);
    registerAccessed.emit({true, address, value});
}

void HostBoard::busyWaitMillisecond() {
    ++busyWaitMilliseconds_;
    // The whole duration passes before the test, so a stopAt() time in mid-millisecond ends the
    // run only at the millisecond's end.
    board.clock.advanceByCycles(kBusyWaitMillisecondCycles);
    checkStops();
}

void HostBoard::waitForInterrupt() {
    // The core wakes at the cycle edge the next event comes at.
    if (const auto next = board.clock.nextEventCycle()) board.clock.advanceToCycle(*next);
    checkStops();
}

void HostBoard::setPrimask(std::uint32_t value) {
    primask_ = value & PRIMASK_PM;
    primaskWrites.emit(primask_);
}

}  // namespace sim
