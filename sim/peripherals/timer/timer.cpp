/*
 * Models a two-half general-purpose timer without stepping it on every clock: each running half
 * keeps a count sequence and the tick it began, and reads work out the value from the clock's
 * present tick. Register writes go through handlers that latch loads and matches, restart the
 * sequence from the present count and book one event for the next tick that matters. When that
 * event comes, the half sets raw interrupt bits, moves the PWM output or times out, then books the
 * next one. Edge counting is the exception: its count is stored and moves with the input pin. In
 * the concatenated configuration half A carries the whole count.
 */
#include "sim/peripherals/timer/timer.h"

#include <limits>
#include <string>

#include "board/regs/timer.h"
#include "sim/json/json.h"

namespace sim {

namespace {

constexpr unsigned kA = 0;
constexpr unsigned kB = 1;
constexpr unsigned kNarrowHalfBits = 16;
constexpr unsigned kWideHalfBits = 32;
constexpr unsigned kNarrowPrescaleBits = 8;
constexpr unsigned kWidePrescaleBits = 16;
constexpr std::uint32_t kTimerAllBits = 0xFFFFFFFF;
constexpr std::uint32_t kNarrowTimerInterrupts = GPTMINT_A | GPTMINT_B;
constexpr std::uint32_t kWideTimerInterrupts = kNarrowTimerInterrupts | GPTMINT_WUE;

// A shift by 64 would be undefined, so a full-width request takes the separate branch. For
// example, ones(24) is 0xFFFFFF.
constexpr std::uint64_t ones(unsigned bits) { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; }

// A prescaler's bits above a counter's; a 64-bit counter has no prescaler.
constexpr std::uint64_t joined(std::uint64_t prescaler, std::uint64_t counter, unsigned counterBits) {
    // With a 16-bit counter, prescaler 2 and counter 0x10 join to 0x20010.
    return counterBits >= 64 ? counter : prescaler << counterBits | counter;
}

// The registers of each half, A first.
constexpr std::uint32_t kModeRegister[Timer::kHalves] = {GPTMTAMR, GPTMTBMR};
constexpr std::uint32_t kLoadRegister[Timer::kHalves] = {GPTMTAILR, GPTMTBILR};
constexpr std::uint32_t kMatchRegister[Timer::kHalves] = {GPTMTAMATCHR, GPTMTBMATCHR};
constexpr std::uint32_t kPrescaleRegister[Timer::kHalves] = {GPTMTAPR, GPTMTBPR};
constexpr std::uint32_t kPrescaleMatchRegister[Timer::kHalves] = {GPTMTAPMR, GPTMTBPMR};
constexpr std::uint32_t kTimeoutBit[Timer::kHalves] = {GPTMINT_TATO, GPTMINT_TBTO};
constexpr std::uint32_t kMatchBit[Timer::kHalves] = {GPTMINT_TAM, GPTMINT_TBM};
constexpr std::uint32_t kCaptureMatchBit[Timer::kHalves] = {GPTMINT_CAM, GPTMINT_CBM};
constexpr std::uint32_t kCaptureEventBit[Timer::kHalves] = {GPTMINT_CAE, GPTMINT_CBE};
// The write-error bit has no line of its own and shares Timer A's.
constexpr std::uint32_t kLineBits[Timer::kHalves] = {GPTMINT_A | GPTMINT_WUE, GPTMINT_B};

// The counts that follow the clock, read through these offsets.
constexpr bool followsTheClock(std::uint32_t offset) {
    return offset == GPTMTAR || offset == GPTMTBR || offset == GPTMTAV || offset == GPTMTBV || offset == GPTMTAPV ||
           offset == GPTMTBPV;
}

}  // namespace

Timer::Timer(Clock& clock, ChipClocks& clocks, DebugHalt& debug, unsigned instance, bool wide)
    : clock_(clock), debug_(debug), instance_(instance), wide_(wide), ticks_(clock, clocks.system) {
    defineRegisters();
    reset();
    // Both halves are looked at again when the debug halt state changes. follow() reads the state
    // itself, so the signal's argument is not needed.
    haltWatch_ = debug_.changed.subscribe([this](bool) {
        for (unsigned h = 0; h < kHalves; ++h) follow(h);
    });
}

// The scheduled callbacks capture this object, so they must not outlive it.
Timer::~Timer() {
    for (const Half& x : halves_)
        if (x.event) clock_.cancel(*x.event);
}

std::unique_ptr<Block> Timer::build(const BlockSite& site) {
    return std::make_unique<Timer>(site.clock, site.clocks, site.debug, site.instance, false);
}

std::unique_ptr<Block> Timer::buildWide(const BlockSite& site) {
    return std::make_unique<Timer>(site.clock, site.clocks, site.debug, site.instance, true);
}

void Timer::defineRegisters() {
    const std::uint32_t halfOnes = wide_ ? kTimerAllBits : static_cast<std::uint32_t>(ones(kNarrowHalfBits));
    const std::uint32_t prescaleOnes =
        static_cast<std::uint32_t>(ones(wide_ ? kWidePrescaleBits : kNarrowPrescaleBits));
    const std::uint32_t interrupts = wide_ ? kWideTimerInterrupts : kNarrowTimerInterrupts;
    const auto rw = [](const char* name, std::uint32_t offset, std::uint32_t reset, std::uint32_t writable,
                       std::function<void(std::uint32_t, std::uint32_t)> written) {
        return Register{name, offset, reset, writable, Access::ReadWrite, 32, 0, {}, std::move(written)};
    };
    const auto live = [](const char* name, std::uint32_t offset, std::function<std::uint32_t(std::uint32_t)> read) {
        return Register{name, offset, 0, 0, Access::ReadOnly, 32, 0, std::move(read)};
    };
    // Timer A's load and match: in a concatenated 16/32-bit timer they read and write Timer B's
    // 16 bits above their own.
    const auto lowHalf = [this, halfOnes](const char* name, std::uint32_t offset, std::uint32_t upper,
                                          std::function<void()> written) {
        return Register{name,
                        offset,
                        kTimerAllBits,
                        kTimerAllBits,
                        Access::ReadWrite,
                        32,
                        0,
                        [this, upper, halfOnes](std::uint32_t stored) {
                            // In a wide timer each half fills a whole 32-bit register, so nothing
                            // is borrowed from Timer B here.
                            if (wide_) return stored;
                            const std::uint32_t low = stored & halfOnes;
                            return concatenated() ? reg(upper) << kNarrowHalfBits | low : low;
                        },
                        [this, offset, upper, halfOnes, written](std::uint32_t value, std::uint32_t) {
                            if (!wide_) {
                                // The upper part is stored straight into Timer B's register, which
                                // does not run that register's own handler; the single written()
                                // call below then sees both parts. Concatenated, writing
                                // 0x00012345 to GPTMTAILR leaves 1 in GPTMTBILR and 0x2345 in
                                // GPTMTAILR.
                                if (concatenated()) registers().value(upper) = value >> kNarrowHalfBits;
                                registers().value(offset) = value & halfOnes;
                            }
                            written();
                        }};
    };
    std::vector<Register> rows{
        rw("GPTMCFG", GPTMCFG, 0, GPTMCFG_MASK, [this](std::uint32_t, std::uint32_t) { configurationWritten(); }),
        rw("GPTMTAMR", GPTMTAMR, 0, TnMR_WRITABLE, [this](std::uint32_t, std::uint32_t) { modeWritten(kA); }),
        rw("GPTMTBMR", GPTMTBMR, 0, TnMR_WRITABLE, [this](std::uint32_t, std::uint32_t) { modeWritten(kB); }),
        rw("GPTMCTL", GPTMCTL, 0, GPTMCTL_WRITABLE,
           [this](std::uint32_t, std::uint32_t before) { controlWritten(before); }),
        rw("GPTMIMR", GPTMIMR, 0, interrupts, [this](std::uint32_t, std::uint32_t) { updateLines(); }),
        {"GPTMRIS", GPTMRIS, 0, 0, Access::ReadOnly},
        live("GPTMMIS", GPTMMIS, [this](std::uint32_t) { return reg(GPTMRIS) & reg(GPTMIMR); }),
        {"GPTMICR",
         GPTMICR,
         0,
         interrupts,
         Access::WriteOnly,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) {
             // Clearing raw bits can drop an interrupt line, so the lines are worked out again
             // straight after.
             registers().value(GPTMRIS) &= ~written;
             updateLines();
         }},
        lowHalf("GPTMTAILR", GPTMTAILR, GPTMTBILR, [this] { loadWritten(kA); }),
        rw("GPTMTBILR", GPTMTBILR, halfOnes, halfOnes, [this](std::uint32_t, std::uint32_t) { loadWritten(kB); }),
        lowHalf("GPTMTAMATCHR", GPTMTAMATCHR, GPTMTBMATCHR, [this] { matchWritten(kA); }),
        rw("GPTMTBMATCHR", GPTMTBMATCHR, halfOnes, halfOnes,
           [this](std::uint32_t, std::uint32_t) { matchWritten(kB); }),
        rw("GPTMTAPR", GPTMTAPR, 0, prescaleOnes, [this](std::uint32_t, std::uint32_t) { loadWritten(kA); }),
        rw("GPTMTBPR", GPTMTBPR, 0, prescaleOnes, [this](std::uint32_t, std::uint32_t) { loadWritten(kB); }),
        rw("GPTMTAPMR", GPTMTAPMR, 0, prescaleOnes, [this](std::uint32_t, std::uint32_t) { matchWritten(kA); }),
        rw("GPTMTBPMR", GPTMTBPMR, 0, prescaleOnes, [this](std::uint32_t, std::uint32_t) { matchWritten(kB); }),
        live("GPTMTAR", GPTMTAR, [this](std::uint32_t) { return timerRead(kA); }),
        live("GPTMTBR", GPTMTBR, [this](std::uint32_t) { return timerRead(kB); }),
        {"GPTMTAV", GPTMTAV, kTimerAllBits, kTimerAllBits, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return valueRead(kA); },
         [this](std::uint32_t written, std::uint32_t) { valueWritten(kA, written); }},
        {"GPTMTBV", GPTMTBV, halfOnes, halfOnes, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return valueRead(kB); },
         [this, halfOnes](std::uint32_t written, std::uint32_t) { valueWritten(kB, written & halfOnes); }},
        {"GPTMRTCPD", GPTMRTCPD, GPTMRTCPD_RESET, 0, Access::ReadOnly},
        live("GPTMTAPS", GPTMTAPS, [this](std::uint32_t) { return snapshotPrescaleRead(kA); }),
        live("GPTMTBPS", GPTMTBPS, [this](std::uint32_t) { return snapshotPrescaleRead(kB); }),
        live("GPTMTAPV", GPTMTAPV, [this](std::uint32_t) { return prescaleRead(kA); }),
        live("GPTMTBPV", GPTMTBPV, [this](std::uint32_t) { return prescaleRead(kB); }),
        {"GPTMPP", GPTMPP, wide_ ? GPTMPP_SIZE_32_64 : GPTMPP_SIZE_16_32, 0, Access::ReadOnly},
    };
    // Only Timer 0 synchronises the others.
    if (!wide_ && instance_ == 0)
        rows.push_back(rw("GPTMSYNC", GPTMSYNC, 0, GPTMSYNC_WRITABLE,
                          [this](std::uint32_t written, std::uint32_t) { syncWritten.emit(written); }));
    define(std::move(rows));
}

// The registers go back first because takeLoad() and takeMatch() copy from them. The event must be
// cancelled before the half is overwritten, since its id is lost with the old contents. The input
// level and the last reported drive survive, so no false edge is seen later and the pin is told
// just of a real change.
void Timer::reset() {
    RegisterBlock::reset();
    for (unsigned h = 0; h < kHalves; ++h) {
        Half& x = halves_[h];
        if (x.event) clock_.cancel(*x.event);
        const bool input = x.input;   // the pin's level, outside the chip
        const Drive drive = x.drive;  // what the pin was told, until updateOutput tells it again
        x = Half{};
        x.input = input;
        x.drive = drive;
        takeLoad(h);
        takeMatch(h);
        // A concatenated count of all ones: both halves read all ones.
        x.held = h == kA ? ones(wide_ ? 2 * kWideHalfBits : 2 * kNarrowHalfBits)
                         : ones(wide_ ? kWideHalfBits : kNarrowHalfBits);
        updateOutput(h);
    }
    // lineHigh_ still holds the levels from before the reset, so a line that was high is reported
    // low here.
    updateLines();
}

void Timer::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    for (unsigned h = 0; h < kHalves; ++h) {
        const Half& x = halves_[h];
        const std::string n = h == kA ? "A " : "B ";
        state.insert(state.end(), {{n + "counting", x.counting},
                                   {n + "waiting for trigger", x.waiting},
                                   {n + "count", countNow(h)},
                                   {n + "load", x.load},
                                   {n + "prescale", x.prescale},
                                   {n + "match", x.match},
                                   {n + "prescale match", x.prescaleMatch},
                                   {n + "load pending", x.loadPending},
                                   {n + "match pending", x.matchPending},
                                   {n + "captured", x.captured},
                                   {n + "snapshot", x.snapshot},
                                   {n + "capture input", x.input},
                                   {n + "output", x.output},
                                   {n + "event scheduled", x.event.has_value()},
                                   {n + "interrupt line", lineHigh_[h]}});
    }
}

// An edge count moves with the pin and not with the clock, so it does not make these registers
// unsteady. Both halves are checked whichever one is read, because a concatenated Timer B register
// shows Timer A's count.
bool Timer::readIsSteady(std::uint32_t offset) {
    if (followsTheClock(offset))
        for (unsigned h = 0; h < kHalves; ++h)
            if (halves_[h].counting && config(h).mode != Mode::EdgeCount) return false;
    return RegisterBlock::readIsSteady(offset);
}

// --- Configuration.

bool Timer::concatenated() const { return (reg(GPTMCFG) & GPTMCFG_MASK) == GPTMCFG_CONCATENATED; }

void Timer::writeState(json::Object& state) const {
    state.add("configuration", configurationName());
    for (unsigned h = 0; h < kHalves; ++h) {
        json::Object half;
        half.add("mode", modeName(h)).add("counting", counting(h)).add("value", std::uint64_t{value(h)});
        state.raw(h == 0 ? "a" : "b", half.str());
    }
}

const char* Timer::configurationName() const {
    switch (reg(GPTMCFG) & GPTMCFG_MASK) {
    case GPTMCFG_CONCATENATED: return "concatenated";
    case GPTMCFG_RTC: return "rtc";
    case GPTMCFG_SPLIT: return "split";
    default: return "reserved";
    }
}

const char* Timer::modeName(unsigned h) const {
    switch (config(h).mode) {
    case Mode::OneShot: return "one-shot";
    case Mode::Periodic: return "periodic";
    case Mode::EdgeCount: return "edge count";
    case Mode::EdgeTime: return "edge time";
    case Mode::Pwm: return "pwm";
    case Mode::Idle: break;
    }
    return "idle";
}

std::uint32_t Timer::mode(unsigned h) const { return reg(kModeRegister[h]); }

// Shifting Timer B's fields down lets callers test either half with the Timer A masks.
std::uint32_t Timer::control(unsigned h) const { return reg(GPTMCTL) >> (h * GPTMCTL_B_SHIFT); }

bool Timer::enabled(unsigned h) const { return (control(h) & GPTMCTL_TAEN) && config(h).mode != Mode::Idle; }

// Decodes the registers afresh on each call, so a caller sees the new settings as soon as a
// register is stored. Counts, events and outputs that depend on them have to be brought up to date
// by the write handlers.
Timer::Config Timer::config(unsigned h) const {
    Config c;
    const std::uint32_t cfg = reg(GPTMCFG) & GPTMCFG_MASK;
    const std::uint32_t m = mode(h);
    const std::uint32_t kind = m & TnMR_MASK;
    if (cfg == GPTMCFG_CONCATENATED) {
        // One counter of both halves, in Timer A's one-shot or periodic mode only.
        if (h == kB || (m & TnAMS) || (kind != TnMR_ONE_SHOT && kind != TnMR_PERIODIC)) return c;
        c.counterBits = 2 * (wide_ ? kWideHalfBits : kNarrowHalfBits);
    } else if (cfg == GPTMCFG_SPLIT) {
        c.counterBits = wide_ ? kWideHalfBits : kNarrowHalfBits;
        c.prescaleBits = wide_ ? kWidePrescaleBits : kNarrowPrescaleBits;
    } else {
        return c;  // the real-time clock and the reserved values
    }
    if (m & TnAMS)
        c.mode = kind == TnMR_PERIODIC && !(m & TnCMR) ? Mode::Pwm : Mode::Idle;
    else if (kind == TnMR_ONE_SHOT)
        c.mode = Mode::OneShot;
    else if (kind == TnMR_PERIODIC)
        c.mode = Mode::Periodic;
    else if (kind == TnMR_CAPTURE)
        c.mode = (m & TnCMR) ? Mode::EdgeTime : Mode::EdgeCount;
    c.up = (m & TnCDIR) && c.mode != Mode::Pwm;  // PWM counts down
    // Counting down in split one-shot or periodic mode, the prescaler divides the clock. In the
    // other split modes it supplies extra high bits of the counter. top(), matchValue() and the
    // functions that take a value apart all branch on this flag and must agree.
    c.truePrescaler = c.prescaleBits != 0 && !c.up && (c.mode == Mode::OneShot || c.mode == Mode::Periodic);
    return c;
}

// Timer A's load register resets to 32 ones even when its half is 16 bits wide, so the stored
// value is masked to the half's width.
std::uint64_t Timer::loadRegister(unsigned h) const {
    const unsigned bits = wide_ ? kWideHalfBits : kNarrowHalfBits;
    if (concatenated() && h == kA) return std::uint64_t{reg(GPTMTBILR)} << bits | (reg(GPTMTAILR) & ones(bits));
    return reg(kLoadRegister[h]) & ones(bits);
}

std::uint64_t Timer::matchRegister(unsigned h) const {
    const unsigned bits = wide_ ? kWideHalfBits : kNarrowHalfBits;
    if (concatenated() && h == kA) return std::uint64_t{reg(GPTMTBMATCHR)} << bits | (reg(GPTMTAMATCHR) & ones(bits));
    return reg(kMatchRegister[h]) & ones(bits);
}

// Concatenated counts have no prescaler; zero makes joined() return the bare counter value.
std::uint64_t Timer::prescaleRegister(unsigned h) const { return concatenated() ? 0 : reg(kPrescaleRegister[h]); }

std::uint64_t Timer::prescaleMatchRegister(unsigned h) const {
    return concatenated() ? 0 : reg(kPrescaleMatchRegister[h]);
}

// Counting works from these latched copies and not from the registers, which is what allows a
// write to be held back until the next time-out. Taking the load also settles any such pending
// write.
void Timer::takeLoad(unsigned h) {
    Half& x = halves_[h];
    x.load = loadRegister(h);
    x.prescale = prescaleRegister(h);
    x.loadPending = false;
}

void Timer::takeMatch(unsigned h) {
    Half& x = halves_[h];
    x.match = matchRegister(h);
    x.prescaleMatch = prescaleMatchRegister(h);
    x.matchPending = false;
}

// --- The count as a value.

std::uint64_t Timer::top(unsigned h) const {
    const Config c = config(h);
    const Half& x = halves_[h];
    // A true prescaler is folded into one flat down-count. Load 99 with prescale 3 gives 100 * 4 -
    // 1 = 399, so the half times out every 400 ticks.
    if (c.truePrescaler) return (x.load + 1) * (x.prescale + 1) - 1;
    return joined(x.prescale, x.load, c.counterBits);
}

std::optional<std::uint64_t> Timer::matchValue(unsigned h) const {
    const Config c = config(h);
    const Half& x = halves_[h];
    // Without a true prescaler the match is joined in the same way as top(), so the two compare
    // directly.
    if (!c.truePrescaler) return joined(x.prescaleMatch, x.match, c.counterBits);
    // The counter and the prescaler both at their match values.
    if (x.prescaleMatch > x.prescale || x.match > x.load) return std::nullopt;
    // With prescale 3, match 10 and prescaler match 2 this is 10 * 4 + 2 = 42. A match beyond the
    // load or the prescale is a value the count cannot reach, which is why it yields none above.
    return x.match * (x.prescale + 1) + x.prescaleMatch;
}

std::uint64_t Timer::counterPart(unsigned h, std::uint64_t value) const {
    const Config c = config(h);
    // Undoes the folding done by top(): with prescale 3, a value of 42 is counter 10 here and
    // prescaler 2 in prescalerPart().
    if (c.truePrescaler) return value / (halves_[h].prescale + 1);
    return value & ones(c.counterBits);
}

std::uint64_t Timer::prescalerPart(unsigned h, std::uint64_t value) const {
    const Config c = config(h);
    if (c.truePrescaler) return value % (halves_[h].prescale + 1);
    return c.counterBits >= 64 ? 0 : value >> c.counterBits;
}

std::uint64_t Timer::withCounter(unsigned h, std::uint64_t value, std::uint64_t counter) const {
    const Config c = config(h);
    // Replaces the counter and keeps the prescaler's phase. With prescale 3, value 42 and a new
    // counter of 20 the result is 20 * 4 + 2 = 82.
    if (c.truePrescaler) return counter * (halves_[h].prescale + 1) + prescalerPart(h, value);
    return (value & ~ones(c.counterBits)) | (counter & ones(c.counterBits));
}

// Captures the latched load and the present mode in a self-contained sequence. Later changes to
// either have no effect on a running count until a new sequence is made, so the callers that
// change them restart it.
CountSequence Timer::sequenceFor(unsigned h, std::uint64_t start) const {
    const Config c = config(h);
    CountSequence s;
    s.start = start;
    s.top = top(h);
    // The mask covers the prescaler bits too: a narrow split half wraps at 24 bits.
    s.mask = ones(c.counterBits + c.prescaleBits);
    s.up = c.up;
    s.periodic = c.mode != Mode::OneShot;
    return s;
}

std::uint64_t Timer::countNow(unsigned h) const {
    const Half& x = halves_[h];
    // For a stopped half, and for edge counting, the stored value is the count; otherwise the
    // value follows from the ticks elapsed since the sequence started.
    if (!x.counting || config(h).mode == Mode::EdgeCount) return x.held;
    return x.sequence.valueAt(ticks_.ticks() - x.startTick);
}

// --- The registers of the count.

std::uint32_t Timer::viewOf(unsigned h, std::uint64_t value) const {
    const unsigned bits = wide_ ? kWideHalfBits : kNarrowHalfBits;
    if (concatenated()) {
        // Timer A shows the low word (all 32 bits of a 16/32-bit timer's count), Timer B the rest.
        if (h == kB) return static_cast<std::uint32_t>(value >> bits);
        return static_cast<std::uint32_t>(value);
    }
    const std::uint64_t counter = counterPart(h, value);
    if (wide_) return static_cast<std::uint32_t>(counter);
    // Bits 23:16 hold the prescaler.
    return static_cast<std::uint32_t>(prescalerPart(h, value) << kNarrowHalfBits | counter);
}

std::uint32_t Timer::timerRead(unsigned h) const {
    // A concatenated Timer B has no count of its own, so its register is a view of Timer A's.
    const unsigned counter = concatenated() ? kA : h;
    const Half& x = halves_[counter];
    const Config c = config(counter);
    // Snapshot mode shows the live count until the first time-out after a start has filled the
    // capture; start() clears the flag.
    const bool snapshot = c.mode == Mode::Periodic && (mode(counter) & TnSNAPS) && x.snapshot;
    if (c.mode == Mode::EdgeTime || snapshot) return viewOf(h, x.captured);
    return viewOf(h, countNow(counter));
}

std::uint32_t Timer::valueRead(unsigned h) const { return viewOf(h, countNow(concatenated() ? kA : h)); }

std::uint32_t Timer::snapshotPrescaleRead(unsigned h) const {
    if (concatenated()) return 0;
    return static_cast<std::uint32_t>(prescalerPart(h, halves_[h].captured));
}

std::uint32_t Timer::prescaleRead(unsigned h) const {
    if (concatenated()) return 0;
    return static_cast<std::uint32_t>(prescalerPart(h, countNow(h)));
}

void Timer::valueWritten(unsigned h, std::uint32_t value) {
    const unsigned bits = wide_ ? kWideHalfBits : kNarrowHalfBits;
    // Concatenated writes replace one part of Timer A's count and keep the rest. Timer B's write
    // sets the upper half. Timer A's sets the low word of a wide timer but the whole 32-bit count
    // of a narrow one, matching what viewOf() shows.
    if (concatenated()) {
        const std::uint64_t count = countNow(kA);
        if (h == kB) {
            restartFrom(kA, (count & ones(bits)) | std::uint64_t{value} << bits);
        } else if (wide_) {
            restartFrom(kA, (count & ~ones(bits)) | value);
        } else {
            restartFrom(kA, (count & ~ones(2 * bits)) | value);
        }
        return;
    }
    // Split: only the counter takes the value; the prescaler bits are not written.
    restartFrom(h, withCounter(h, countNow(h), value & ones(bits)));
}

// --- Register writes.

void Timer::configurationWritten() {
    for (unsigned h = 0; h < kHalves; ++h) {
        // Which registers make up a load depends on the configuration just written, so both values
        // are latched again before the count is rebuilt. This also ends any pending load or match.
        takeLoad(h);
        takeMatch(h);
        Half& x = halves_[h];
        const Config c = config(h);
        if (x.counting)
            restartFrom(h, countNow(h));
        else
            x.held &= ones(c.counterBits + c.prescaleBits);
        follow(h);
        updateOutput(h);
    }
}

void Timer::modeWritten(unsigned h) {
    // The datasheet has the mode set while the timer is off; a running count goes on from where
    // it is under the new mode.
    if (halves_[h].counting) restartFrom(h, countNow(h));
    // The new mode can change whether the half may count at all. If it begins here it goes on from
    // the held value, because start() is not involved.
    follow(h);
    updateOutput(h);
}

void Timer::controlWritten(std::uint32_t before) {
    for (unsigned h = 0; h < kHalves; ++h) {
        const std::uint32_t bit = GPTMCTL_TAEN << (h * GPTMCTL_B_SHIFT);
        // Just a change of the enable bit starts or stops a half, so writing the same enable again
        // does not reload a running count. Other changes, such as the stall bit, are left to
        // follow().
        const bool was = before & bit;
        const bool now = reg(GPTMCTL) & bit;
        if (!was && now)
            start(h);
        else if (was && !now)
            stop(h);
        else
            follow(h);
        updateOutput(h);
    }
}

void Timer::loadWritten(unsigned h) {
    const unsigned t = concatenated() ? kA : h;
    Half& x = halves_[t];
    // The enable bit decides here and not x.counting, so a half waiting for its trigger or stalled
    // by the debugger also holds the load back. It is taken at the next time-out, or by start() if
    // the half is enabled anew first.
    const bool running = control(t) & GPTMCTL_TAEN;
    if (running && (mode(t) & TnILD)) {
        x.loadPending = true;
        return;
    }
    // An up-count keeps its value, and may already be past the new load. At 500 with a new load of
    // 300 it runs on to the end of its width, wraps to 0 and times out at 300.
    const std::uint64_t count = countNow(t);
    takeLoad(t);
    // A down-count takes the new load at once; an up-count goes on towards it.
    restartFrom(t, config(t).up ? count : top(t));
    updateOutput(t);
}

void Timer::matchWritten(unsigned h) {
    const unsigned t = concatenated() ? kA : h;
    Half& x = halves_[t];
    if ((control(t) & GPTMCTL_TAEN) && (mode(t) & TnMRSU)) {
        x.matchPending = true;
        return;
    }
    const std::uint64_t count = countNow(t);
    takeMatch(t);
    // The count does not change, but the booked event was chosen with the old match, so restarting
    // books it again.
    restartFrom(t, count);
    updateOutput(t);
}

// --- Counting.

bool Timer::shouldCount(unsigned h) const {
    const bool stalled = debug_.halted() && (control(h) & GPTMCTL_TASTALL);
    return enabled(h) && !halves_[h].waiting && !stalled;
}

void Timer::start(unsigned h) {
    Half& x = halves_[h];
    if (x.counting) stop(h);
    // Starting takes the registers at once, whatever the update-at-time-out bits say, because
    // there is no earlier period to finish.
    takeLoad(h);
    takeMatch(h);
    const Config c = config(h);
    if (c.mode == Mode::Idle) return;
    x.snapshot = false;
    // Must be set before follow(), which would otherwise let the count run without its trigger.
    x.waiting = mode(h) & TnWOT;
    x.held = c.up ? 0 : top(h);
    follow(h);
}

void Timer::stop(unsigned h) {
    Half& x = halves_[h];
    // Read while the half still counts as running; once the flag is cleared, countNow() returns
    // the old held value.
    x.held = countNow(h);
    x.counting = false;
    x.waiting = false;
    if (x.event) clock_.cancel(*x.event);
    x.event.reset();
}

// Brings the running state in line with shouldCount(). When nothing has changed it returns without
// touching the sequence, so handlers can call it freely. Unlike stop(), pausing here leaves the
// waiting flag alone, so a half that waits for a trigger still does so after a debug halt.
void Timer::follow(unsigned h) {
    Half& x = halves_[h];
    const bool count = shouldCount(h);
    if (count == x.counting) return;
    if (!count) {
        x.held = countNow(h);
        x.counting = false;
        if (x.event) clock_.cancel(*x.event);
        x.event.reset();
        return;
    }
    // Set first, because restartFrom() merely stores the value for a half that is not counting.
    x.counting = true;
    restartFrom(h, x.held);
}

void Timer::restartFrom(unsigned h, std::uint64_t value) {
    Half& x = halves_[h];
    // These halves have no running sequence, so the value is stored and nothing is scheduled.
    if (!x.counting || config(h).mode == Mode::EdgeCount) {
        x.held = value;
        return;
    }
    x.sequence = sequenceFor(h, value);
    x.startTick = ticks_.ticks();
    schedule(h);
}

void Timer::schedule(unsigned h) { scheduleFrom(h, ticks_.ticks()); }

// Keeps at most one event per half, for the earliest interesting tick. The tick must not lie
// before x.startTick, since the difference below is unsigned.
void Timer::scheduleFrom(unsigned h, std::uint64_t tick) {
    Half& x = halves_[h];
    if (x.event) clock_.cancel(*x.event);
    x.event.reset();
    const Config c = config(h);
    // Edge modes are driven by the pin: setCaptureInput() moves or reads the count, so the clock
    // has nothing to wake them for.
    if (!x.counting || c.mode == Mode::EdgeCount || c.mode == Mode::EdgeTime) return;
    // The first tick from `tick` on with something to do: a time-out (the reload of a PWM count),
    // a match that sets TnMRIS, or the match that ends a PWM pulse.
    const TimerTicks from = tick - x.startTick;
    std::optional<TimerTicks> next = x.sequence.nextTimeout(from);
    const std::optional<std::uint64_t> match = matchValue(h);
    const bool matters = c.mode == Mode::Pwm || (mode(h) & TnMIE);
    if (match && matters)
        if (const auto at = x.sequence.nextTick(*match, from); at && (!next || *at < *next)) next = at;
    // The pulse begins at the reload to top. With top 99 and match 39, started at 99 on tick 0,
    // the events fall on ticks 0, 60, 99, 100 and 160.
    if (c.mode == Mode::Pwm)
        if (const auto at = x.sequence.nextTick(x.sequence.top, from); at && (!next || *at < *next)) next = at;
    if (next) scheduleAt(h, *next + x.startTick);
}

void Timer::scheduleAt(unsigned h, TimerTicks tick) {
    Half& x = halves_[h];
    if (x.event) clock_.cancel(*x.event);
    x.event.reset();
    // A tick past what a count of the clock's edges holds never comes.
    if (tick >= std::numeric_limits<std::uint64_t>::max()) return;
    x.eventTick = static_cast<std::uint64_t>(tick);
    // The event stays at its tick when the clock's rate changes.
    x.event = ticks_.scheduleAt(x.eventTick, [this, h] {
        // The id is spent once the event fires. It is dropped before eventDue() books the next
        // event, so a finished event is not cancelled.
        halves_[h].event.reset();
        eventDue(h);
    });
}

void Timer::eventDue(unsigned h) {
    Half& x = halves_[h];
    // Work is done for the tick the event was booked at, which keeps later events in step with the
    // sequence.
    const std::uint64_t tick = x.eventTick;
    const std::uint64_t value = x.sequence.valueAt(tick - x.startTick);
    const Config c = config(h);
    if (c.mode == Mode::Pwm) {
        updateOutput(h, true);
        if (value == 0 && (x.loadPending || x.matchPending)) {
            // The reload after this time-out takes what TnILD and TnMRSU kept back.
            if (x.loadPending) takeLoad(h);
            if (x.matchPending) takeMatch(h);
            // Built after the new load is taken. The start is marked as a time-out so that the
            // next tick reloads: if load 99 gives way to 49, the count is 0 now and 49 one tick
            // later.
            x.sequence = sequenceFor(h, value);
            x.sequence.atTimeout = true;
            x.startTick = tick;
        }
        // Searching from the same tick would find this event again.
        scheduleFrom(h, tick + 1);
        return;
    }
    const std::optional<std::uint64_t> match = matchValue(h);
    // The match is compared before timeOut() can take a pending one, so the old value still
    // applies at this tick. If the match is also the time-out value, both raw bits are set.
    if ((mode(h) & TnMIE) && match && value == *match) raise(kMatchBit[h]);
    if (value == x.sequence.timeoutValue() && tick - x.startTick >= x.sequence.firstTimeout())
        timeOut(h, tick);
    else
        scheduleFrom(h, tick + 1);
}

// Reached from eventDue() when the count runs out and from sync() at any point of the count. The
// new state is settled before the interrupt, ADC and chain signals go out, so a listener that
// reads the timer sees the result of the time-out.
void Timer::timeOut(unsigned h, std::uint64_t tick) {
    Half& x = halves_[h];
    const std::uint64_t value = x.sequence.valueAt(tick - x.startTick);
    const Config c = config(h);
    const bool concat = concatenated();
    // The snapshot keeps the value before the reload: 0 for a natural time-out counting down, the
    // top counting up, or whatever the count was when sync() forced it.
    if (c.mode == Mode::Periodic && (mode(h) & TnSNAPS)) {
        x.captured = value;
        x.snapshot = true;
    }
    // Held-back values must be taken before top() is used below, or the next period would run with
    // the old load.
    if (x.loadPending) takeLoad(h);
    if (x.matchPending) takeMatch(h);
    if (c.mode == Mode::OneShot) {
        // It stops with its load back in the counter, and clears its enable.
        x.held = c.up ? 0 : top(h);
        x.counting = false;
        x.waiting = false;
        if (x.event) clock_.cancel(*x.event);
        x.event.reset();
        // Stored directly, so controlWritten() does not run; the half has already been stopped by
        // hand above.
        registers().value(GPTMCTL) &= ~(GPTMCTL_TAEN << (h * GPTMCTL_B_SHIFT));
    } else {
        x.sequence = sequenceFor(h, value);
        // Makes the next tick the reload whatever the present value is. A sync at 57 of a
        // down-count from 99 therefore gives 99 on the next tick.
        x.sequence.atTimeout = true;
        x.startTick = tick;
        scheduleFrom(h, tick + 1);
    }
    raise(kTimeoutBit[h]);
    if (control(h) & GPTMCTL_TAOTE) adcTrigger.emit();
    // A split Timer A releases its own Timer B if that is waiting. A concatenated timer, or Timer
    // B, passes the trigger on through chainOut instead.
    if (h == kA && !concat) {
        // Timer B waits for its own Timer A.
        Half& b = halves_[kB];
        if (b.waiting) {
            b.waiting = false;
            follow(kB);
        }
    } else {
        chainOut.emit();
    }
}

void Timer::chainIn() {
    Half& a = halves_[kA];
    // A trigger that arrives while Timer A is not waiting is dropped and not remembered.
    if (!a.waiting) return;
    a.waiting = false;
    follow(kA);
}

void Timer::sync(bool timerA, bool timerB) {
    const bool wanted[kHalves] = {timerA, timerB};
    for (unsigned h = 0; h < kHalves; ++h) {
        const Mode m = config(h).mode;
        // A sync acts as a time-out at the present tick, with its interrupts and triggers, on
        // running one-shot and periodic halves; the other modes ignore it.
        if (wanted[h] && halves_[h].counting && (m == Mode::OneShot || m == Mode::Periodic)) timeOut(h, ticks_.ticks());
    }
}

// --- Capture.

bool Timer::takesEdge(unsigned h, bool rising) const {
    switch ((control(h) >> GPTMCTL_TAEVENT_SHIFT) & GPTMCTL_EVENT_MASK) {
    case GPTMCTL_EVENT_POS: return rising;
    case GPTMCTL_EVENT_NEG: return !rising;
    case GPTMCTL_EVENT_BOTH: return true;
    default: return false;  // reserved
    }
}

void Timer::setCaptureInput(unsigned ccp, bool high) {
    Half& x = halves_.at(ccp);
    // Callers give a level, so repeating it is no edge. The level is recorded even while the half
    // is stopped, which keeps a later start from seeing a stale change.
    if (high == x.input) return;
    x.input = high;
    if (x.counting) edge(ccp, high);
}

void Timer::edge(unsigned h, bool rising) {
    const Config c = config(h);
    if (!takesEdge(h, rising)) return;
    Half& x = halves_[h];
    if (c.mode == Mode::EdgeTime) {
        // The capture notes the count and lets it run on.
        x.captured = countNow(h);
        raise(kCaptureEventBit[h]);
        return;
    }
    if (c.mode != Mode::EdgeCount) return;
    const std::uint64_t mask = ones(c.counterBits + c.prescaleBits);
    // The mask makes the count wrap: one below 0 is all ones, 0xFFFFFF in a narrow half.
    x.held = (c.up ? x.held + 1 : x.held - 1) & mask;
    const std::optional<std::uint64_t> match = matchValue(h);
    if (!match || x.held != *match) return;
    // Counting down it reloads and stops; counting up it starts again from 0.
    if (c.up) {
        x.held = 0;
    } else {
        // With top 10 and match 7 the third edge brings the count to 7; it then reads 10 again,
        // and the enable bit is cleared so further edges are ignored.
        x.held = top(h);
        x.counting = false;
        registers().value(GPTMCTL) &= ~(GPTMCTL_TAEN << (h * GPTMCTL_B_SHIFT));
    }
    raise(kCaptureMatchBit[h]);
}

// --- PWM output and interrupts.

bool Timer::pwmAsserted(unsigned h, std::uint64_t value) const {
    const std::uint64_t t = top(h);
    const std::uint64_t m = *matchValue(h);  // never empty: PWM has no true prescaler
    if (m > t) return true;
    if (m == t) return mode(h) & TnPLO;
    // Top 99 and match 39 assert the output for values 99 down to 40, which is 60 ticks of every
    // 100.
    return value > m;
}

// Recomputes the level from the present count and settings, so it can be called after any change.
// With fromCount set, a level change may also raise the PWM event interrupt; changes caused by
// register writes do not.
void Timer::updateOutput(unsigned h, bool fromCount) {
    Half& x = halves_[h];
    const bool wasHigh = x.output;
    const bool pwm = config(h).mode == Mode::Pwm;
    // The mode test comes first because pwmAsserted() relies on a match value that is sure to
    // exist in PWM mode. A disabled PWM half is not asserted.
    const bool asserted = pwm && (control(h) & GPTMCTL_TAEN) && pwmAsserted(h, countNow(h));
    // Comparing for inequality inverts the level when TAPWML is set, so an idle inverted output is
    // high.
    x.output = asserted != static_cast<bool>(control(h) & GPTMCTL_TAPWML);
    if (pwm && fromCount && x.output != wasHigh && (mode(h) & TnPWMIE) && takesEdge(h, x.output))
        raise(kCaptureEventBit[h]);
    const Drive drive = ccpDrive(h);
    if (drive == x.drive) return;
    x.drive = drive;
    ccpDriveChanged.emit(h);
}

Drive Timer::ccpDrive(unsigned ccp) const {
    if (config(ccp).mode != Mode::Pwm) return Drive::None;
    return halves_[ccp].output ? Drive::High : Drive::Low;
}

void Timer::raise(std::uint32_t bits) {
    // The raw bit is recorded even when masked, so unmasking it later through GPTMIMR raises the
    // line.
    registers().value(GPTMRIS) |= bits;
    updateLines();
}

void Timer::updateLines() {
    const std::uint32_t masked = reg(GPTMRIS) & reg(GPTMIMR);
    for (unsigned h = 0; h < kHalves; ++h) {
        const bool high = (masked & kLineBits[h]) != 0;
        // Listeners hear of level changes only; a second cause on a line that is already high
        // emits nothing.
        if (high == lineHigh_[h]) continue;
        lineHigh_[h] = high;
        lines_[h].emit(high);
    }
}

}  // namespace sim
