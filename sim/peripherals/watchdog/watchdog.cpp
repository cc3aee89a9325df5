/*
 * Simulates a watchdog without an event per tick: the count is worked out from a start value and a
 * start tick, and one event marks the next time-out. Writes pass the handshake on Watchdog 1 and
 * then the lock in apply(), before the register hooks restart the count or call follow(), which
 * starts or freezes it. The first time-out sets WDTRIS; another one while it is still set requests
 * a system reset if WDTCTL enables that. startValue_, startTick_ and running_ must change
 * together, followed by a new schedule, or count() and the time-out drift apart.
 */
#include "sim/peripherals/watchdog/watchdog.h"

#include <string>

#include "board/regs/watchdog.h"
#include "sim/json/json.h"

namespace sim {

namespace {

constexpr std::uint32_t kWatchdogAllBits = 0xFFFFFFFF;
constexpr unsigned kWatchdogIdWidth = 8;
constexpr unsigned kPioscInstance = 1;

// The registers a write reaches; on Watchdog 1 each waits for the handshake.
constexpr bool takesWrites(std::uint32_t offset) {
    return offset == WDTLOAD || offset == WDTCTL || offset == WDTICR || offset == WDTTEST || offset == WDTLOCK;
}

}  // namespace

Watchdog::Watchdog(Clock& clock, ChipClocks& clocks, DebugHalt& debug, unsigned instance)
    : clock_(clock),
      debug_(debug),
      instance_(instance),
      ticks_(clock, instance == kPioscInstance ? clocks.piosc : clocks.system) {
    // Every write below has passed the lock; a locked register keeps what it held.
    std::vector<Register> rows{
        {"WDTLOAD",
         WDTLOAD,
         WDTLOAD_RESET,
         kWatchdogAllBits,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { restart(written); }},
        {"WDTVALUE", WDTVALUE, WDTLOAD_RESET, 0, Access::ReadOnly, 32, 0, [this](std::uint32_t) { return count(); }},
        {"WDTCTL", WDTCTL, 0, WDTCTL_WRITABLE, Access::ReadWrite, 32, 0,
         [this](std::uint32_t stored) {
             // Watchdog 1 shows WRC only while no write is waiting, so firmware can poll it before
             // the next write.
             return instance_ == kPioscInstance && !pending_ ? stored | WDTCTL_WRC : stored;
         },
         [this](std::uint32_t, std::uint32_t before) {
             std::uint32_t& ctl = registers().value(WDTCTL);
             ctl |= before & WDTCTL_INTEN;  // only a reset clears INTEN
             // Only the step from disabled to enabled loads the count; later writes to WDTCTL
             // leave it running. If the debugger stalls the watchdog now, the loaded value is held
             // until follow() starts it.
             if (!(before & WDTCTL_INTEN) && (ctl & WDTCTL_INTEN)) {
                 // Enabling the interrupt starts the count from WDTLOAD.
                 startValue_ = registers().value(WDTLOAD);
                 follow();
             }
             updateLine();
         }},
        {"WDTICR",
         WDTICR,
         0,
         kWatchdogAllBits,
         Access::WriteOnly,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) {
             // The written value does not matter. Clearing WDTRIS also takes back the first stage,
             // so the next time-out raises the interrupt again instead of requesting a reset.
             registers().value(WDTRIS) = 0;
             updateLine();
             restart(registers().value(WDTLOAD));
         }},
        {"WDTRIS", WDTRIS, 0, 0, Access::ReadOnly},
        {"WDTMIS", WDTMIS, 0, 0, Access::ReadOnly, 32, 0, [this](std::uint32_t) { return line_ ? WDTMIS_WDTMIS : 0u; }},
        {"WDTTEST",
         WDTTEST,
         0,
         WDTTEST_STALL,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { follow(); }},
        {"WDTLOCK",
         WDTLOCK,
         0,
         0,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) {
             // Writing any value but the key locks the registers, and a read gives the lock state,
             // not the value written.
             registers().value(WDTLOCK) = written == WDT_LOCK_KEY ? 0 : WDTLOCK_LOCKED;
         }},
    };
    constexpr std::uint32_t kPeriphIdOffsets[8] = {WDTPeriphID0, WDTPeriphID1, WDTPeriphID2, WDTPeriphID3,
                                                   WDTPeriphID4, WDTPeriphID5, WDTPeriphID6, WDTPeriphID7};
    for (unsigned n = 0; n < 8; ++n)
        rows.push_back({"WDTPeriphID" + std::to_string(n), kPeriphIdOffsets[n], WDT_PERIPH_ID[n], 0, Access::ReadOnly,
                        kWatchdogIdWidth});
    constexpr std::uint32_t kCellIdOffsets[4] = {WDTPCellID0, WDTPCellID1, WDTPCellID2, WDTPCellID3};
    for (unsigned n = 0; n < 4; ++n)
        rows.push_back({"WDTPCellID" + std::to_string(n), kCellIdOffsets[n], WDT_PCELL_ID[n], 0, Access::ReadOnly,
                        kWatchdogIdWidth});
    define(std::move(rows));
    startValue_ = WDTLOAD_RESET;
    // A debug halt or resume can change stalled(), so the count is frozen or resumed from here.
    haltWatch_ = debug_.changed.subscribe([this](bool) { follow(); });
}

Watchdog::~Watchdog() {
    // Both callbacks capture `this`, so neither may stay scheduled after destruction.
    if (timeoutEvent_) clock_.cancel(*timeoutEvent_);
    if (pending_) clock_.cancel(pending_->event);
}

std::unique_ptr<Block> Watchdog::build(const BlockSite& site) {
    return std::make_unique<Watchdog>(site.clock, site.clocks, site.debug, site.instance);
}

void Watchdog::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(state.end(), {{"counting", running_},
                               {"count", count()},
                               {"time-out scheduled", timeoutEvent_.has_value()},
                               {"interrupt line", line_},
                               {"write pending", pending_.has_value()},
                               {"pending offset", pending_ ? pending_->offset : 0},
                               {"pending value", pending_ ? pending_->value : 0}});
}

void Watchdog::reset() {
    RegisterBlock::reset();
    if (timeoutEvent_) clock_.cancel(*timeoutEvent_);
    timeoutEvent_.reset();
    if (pending_) clock_.cancel(pending_->event);
    pending_.reset();
    running_ = false;
    startValue_ = WDTLOAD_RESET;
    startTick_ = nextTimeout_ = 0;
    // Runs after the registers are back at their reset values, so a line that was high drops and
    // its listeners are told.
    updateLine();
}

void Watchdog::writeState(json::Object& state) const {
    state.add("counting", counting())
        .add("value", std::uint64_t{count()})
        .add("interrupt", interruptRaised())
        .add("reset_enabled", resetEnabled())
        .add("locked", writesLocked());
}

bool Watchdog::resetEnabled() const { return registers().value(WDTCTL) & WDTCTL_RESEN; }

bool Watchdog::locked() const { return registers().value(WDTLOCK) == WDTLOCK_LOCKED; }

bool Watchdog::stalled() const { return debug_.halted() && (registers().value(WDTTEST) & WDTTEST_STALL); }

void Watchdog::write(std::uint32_t offset, std::uint32_t value) {
    if (instance_ != kPioscInstance || !takesWrites(offset)) return apply(offset, value);
    if (pending_) return;  // the handshake of the last write is still under way: this one is lost
    const Clock::EventId event = ticks_.scheduleAt(ticks_.ticks() + kWriteTicks, [this] {
        // Copied first because the reset on the next line destroys it. pending_ must be empty
        // before apply(), so that the handshake is over when the write takes effect.
        const PendingWrite write = *pending_;
        pending_.reset();
        apply(write.offset, write.value);
    });
    pending_ = PendingWrite{offset, value, event};
}

void Watchdog::writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) {
    if (!takesWrites(offset)) return RegisterBlock::writeLanes(offset, value, lanes);
    // The bytes outside the lanes keep what the register holds, and the write passes the lock
    // (and Watchdog 1's handshake) as a whole-word one does.
    const std::uint32_t held = offset == WDTICR ? 0 : registers().value(offset);
    // `lanes` is a bit mask: held 0x11223344 with lanes 0x0000FF00 and value 0x0000AA00 writes
    // 0x1122AA44. WDTICR has no content to keep, so its other bytes are 0.
    write(offset, (held & ~lanes) | (value & lanes));
}

void Watchdog::apply(std::uint32_t offset, std::uint32_t value) {
    // The lock is tested when the write lands, which on Watchdog 1 is after the handshake. WDTLOCK
    // must pass or a locked watchdog could not be unlocked; WDTTEST passes as well.
    if (locked() && offset != WDTLOCK && offset != WDTTEST && registers().contains(offset)) return;
    RegisterBlock::write(offset, value);
}

bool Watchdog::readIsSteady(std::uint32_t offset) {
    // The value moves with time while counting, with no write to announce it, so it is steady only
    // when stopped.
    if (offset == WDTVALUE) return !running_;
    return RegisterBlock::readIsSteady(offset);
}

std::uint32_t Watchdog::count() const {
    if (!running_) return startValue_;
    const std::uint64_t elapsed = ticks_.ticks() - startTick_;
    if (elapsed <= startValue_) return static_cast<std::uint32_t>(startValue_ - elapsed);
    // Reloaded at the tick after each time-out: WDTLOAD + 1 ticks a turn.
    const std::uint64_t load = registers().value(WDTLOAD);
    // With startValue_ 5 and WDTLOAD 3, the count is 0 at tick 5, 3 at tick 6, 0 at tick 9 and 3
    // again at tick 10. The 64-bit load keeps load + 1 from wrapping to 0 at the largest WDTLOAD.
    const std::uint64_t phase = (elapsed - startValue_ - 1) % (load + 1);
    return static_cast<std::uint32_t>(load - phase);
}

// Also works while stopped: the value is then just held, and schedule() sets no event.
void Watchdog::restart(std::uint32_t value) {
    startValue_ = value;
    startTick_ = ticks_.ticks();
    schedule();
}

void Watchdog::follow() {
    const bool run = (registers().value(WDTCTL) & WDTCTL_INTEN) && !stalled();
    // Without a real change nothing may be touched, or each call would restart the count.
    if (run == running_) return;
    if (run) {
        running_ = true;
        startTick_ = ticks_.ticks();
    } else {
        // count() must be taken while running_ is still true, since afterwards it returns the old
        // startValue_. The frozen value is where the next start goes on from.
        startValue_ = count();
        running_ = false;
    }
    schedule();
}

void Watchdog::schedule() { scheduleFrom(ticks_.ticks()); }

void Watchdog::scheduleFrom(std::uint64_t tick) {
    if (timeoutEvent_) clock_.cancel(*timeoutEvent_);
    timeoutEvent_.reset();
    if (!running_) return;
    // Time-outs come startValue_ ticks after the start (at once from 0), then every WDTLOAD + 1.
    const std::uint64_t elapsed = tick - startTick_;
    const std::uint64_t turn = std::uint64_t{registers().value(WDTLOAD)} + 1;
    std::uint64_t next = startValue_;
    // Rounds up to whole turns: with startValue_ 5 and WDTLOAD 3 a turn is 4 ticks, so from tick 6
    // the next time-out is 5 + 4 = 9. A time-out due exactly at `tick` is still taken.
    if (elapsed > next) next += (elapsed - next + turn - 1) / turn * turn;
    nextTimeout_ = startTick_ + next;
    timeAt(nextTimeout_);
}

void Watchdog::timeAt(std::uint64_t tick) {
    if (timeoutEvent_) clock_.cancel(*timeoutEvent_);
    timeoutEvent_.reset();
    // The time-out stays at its tick when the clock's rate changes.
    timeoutEvent_ = ticks_.scheduleAt(tick, [this] {
        // The event has fired, so its id is dropped before timedOut() schedules again and would
        // try to cancel it.
        timeoutEvent_.reset();
        timedOut();
    });
}

void Watchdog::timedOut() {
    // Without RESEN a second time-out leaves WDTRIS set and requests nothing.
    if ((registers().value(WDTRIS) & WDTRIS_WDTRIS) && (registers().value(WDTCTL) & WDTCTL_RESEN)) {
        systemResetRequested.emit(instance_ == kPioscInstance ? ResetCause::Watchdog1 : ResetCause::Watchdog0);
    } else {
        registers().value(WDTRIS) = WDTRIS_WDTRIS;
        updateLine();
    }
    // Looks from one tick past this time-out, or the same one would be found again. If a listener
    // reset the watchdog during the emit, running_ is false and no event is set.
    scheduleFrom(nextTimeout_ + 1);
}

void Watchdog::updateLine() {
    const bool high = (registers().value(WDTRIS) & WDTRIS_WDTRIS) && (registers().value(WDTCTL) & WDTCTL_INTEN);
    // Callers may call this after any change of WDTRIS or WDTCTL; listeners hear of real level
    // changes only. WDTMIS reads line_, so the two agree once this has run.
    if (high == line_) return;
    line_ = high;
    interruptChanged.emit(high);
}

}  // namespace sim
