/*
 * Builds System Control as a table of register rows whose handlers drive two mechanisms. A write
 * of RCC or RCC2 decodes the clock settings again, starts or stops the main oscillator, restarts
 * the PLL's lock if its input changed, and publishes the new rate. A write of a run-mode gating
 * register compares the wanted clocks with running_ and notes the cycle at which each new one
 * settles. Delays are events on the shared clock; their ids are kept so that reset and destruction
 * can cancel them. The flash protection rows are views of an object that may be shared with other
 * blocks.
 */
#include "sim/peripherals/sysctl/sysctl.h"

#include <algorithm>
#include <functional>
#include <string>

#include "board/regs/sysctl.h"

namespace sim {

namespace {

using Kind = SysCtl::Kind;

// Device identification of the TM4C123GH6PM.
constexpr std::uint32_t kDid0 = 0x10050102;  // version 1, class TM4C123, revision B2
constexpr std::uint32_t kDid1 = 0x10A1606E;  // part 0xA1, 64 pins, industrial, LQFP, RoHS, qualified
constexpr std::uint32_t kRescPowerOn = RESC_POR;

// Each entry yields six registers in defineRows(), at the same word of six banks. `present` is
// both the value PP<name> reads and the writable mask of the SR and gating registers, so the bits
// of absent instances cannot be set.
struct KindInfo {
    Kind kind;
    const char* name;       // as the registers are named: RCGC<name>, PR<name>, ...
    std::uint32_t present;  // instances on this part, bit n = instance n
    std::uint32_t clockedAtReset;
};

constexpr KindInfo kKindInfo[] = {
    {Kind::Watchdog, "WD", 0x03, 0},
    {Kind::Timer, "TIMER", 0x3F, 0},
    {Kind::Gpio, "GPIO", 0x3F, 0},
    {Kind::Dma, "DMA", 0x01, 0},
    {Kind::Hibernation, "HIB", 0x01, 0x01},
    {Kind::Uart, "UART", 0xFF, 0},
    {Kind::Ssi, "SSI", 0x0F, 0},
    {Kind::I2c, "I2C", 0x0F, 0},
    {Kind::Usb, "USB", 0x01, 0},
    {Kind::Can, "CAN", 0x03, 0},
    {Kind::Adc, "ADC", 0x03, 0},
    {Kind::Comparator, "ACMP", 0x01, 0},
    {Kind::Pwm, "PWM", 0x03, 0},
    {Kind::Qei, "QEI", 0x03, 0},
    {Kind::Eeprom, "EEPROM", 0x01, 0},
    {Kind::WideTimer, "WTIMER", 0x3F, 0},
};

// Which legacy gating bit also runs a peripheral's clock.
struct LegacyBit {
    Kind kind;
    unsigned instance;
    std::uint32_t reg;
    std::uint32_t bit;
};

// gating() tests `bit` as a mask, so an entry may hold several bits: either comparator bit runs
// the single comparator block. Instances without an entry, such as UART3 or the wide timers, are
// gated by their RCGC<name> register alone.
constexpr LegacyBit kLegacyBits[] = {
    {Kind::Watchdog, 0, RCGC0, RCGC0_WDT0},     {Kind::Watchdog, 1, RCGC0, RCGC0_WDT1},
    {Kind::Hibernation, 0, RCGC0, RCGC0_HIB},   {Kind::Adc, 0, RCGC0, RCGC0_ADC0},
    {Kind::Adc, 1, RCGC0, RCGC0_ADC1},          {Kind::Pwm, 0, RCGC0, RCGC0_PWM0},
    {Kind::Can, 0, RCGC0, RCGC0_CAN0},          {Kind::Can, 1, RCGC0, RCGC0_CAN1},
    {Kind::Uart, 0, RCGC1, RCGC1_UART0},        {Kind::Uart, 1, RCGC1, RCGC1_UART1},
    {Kind::Uart, 2, RCGC1, RCGC1_UART2},        {Kind::Ssi, 0, RCGC1, RCGC1_SSI0},
    {Kind::Ssi, 1, RCGC1, RCGC1_SSI1},          {Kind::Qei, 0, RCGC1, RCGC1_QEI0},
    {Kind::Qei, 1, RCGC1, RCGC1_QEI1},          {Kind::I2c, 0, RCGC1, RCGC1_I2C0},
    {Kind::I2c, 1, RCGC1, RCGC1_I2C1},          {Kind::Timer, 0, RCGC1, RCGC1_TIMER0},
    {Kind::Timer, 1, RCGC1, RCGC1_TIMER0 << 1}, {Kind::Timer, 2, RCGC1, RCGC1_TIMER0 << 2},
    {Kind::Timer, 3, RCGC1, RCGC1_TIMER0 << 3}, {Kind::Comparator, 0, RCGC1, RCGC1_COMP0 | RCGC1_COMP1},
    {Kind::Gpio, 0, RCGC2, GPIO_PORT_BIT(0)},   {Kind::Gpio, 1, RCGC2, GPIO_PORT_BIT(1)},
    {Kind::Gpio, 2, RCGC2, GPIO_PORT_BIT(2)},   {Kind::Gpio, 3, RCGC2, GPIO_PORT_BIT(3)},
    {Kind::Gpio, 4, RCGC2, GPIO_PORT_BIT(4)},   {Kind::Gpio, 5, RCGC2, GPIO_PORT_BIT(5)},
    {Kind::Dma, 0, RCGC2, RCGC2_UDMA},          {Kind::Usb, 0, RCGC2, RCGC2_USB0},
};

// Byte offset of a kind's word within a bank: Uart is 6, so its registers lie 24 bytes into each
// one.
constexpr std::uint32_t word(Kind kind) { return 4 * static_cast<std::uint32_t>(kind); }

// PWMDIV 0 divides by 2, each step doubles it, and 5 to 7 all divide by 64.
constexpr std::uint32_t kPwmDivLargest = 5;
// PWMDIV = 2 gives 2 << 2 = 8; a field of 7 is first cut to 5 and gives 2 << 5 = 64.
constexpr std::uint64_t pwmDivisor(std::uint32_t rcc) {
    if (!(rcc & RCC_USEPWMDIV)) return 1;
    const std::uint32_t field = std::min((rcc & RCC_PWMDIV_MASK) >> RCC_PWMDIV_SHIFT, kPwmDivLargest);
    return std::uint64_t{2} << field;
}

}  // namespace

// protection_ refers to the object ownProtection_ holds, so ownProtection_ must stay declared
// before it in the class: members are initialised in declaration order.
SysCtl::SysCtl(Clock& clock, ChipClocks& clocks)
    : clock_(clock),
      clocks_(clocks),
      ownProtection_(std::make_unique<FlashProtection>()),
      protection_(*ownProtection_) {
    defineRows();
}

// The block keeps a reference to `protection`, which must outlive it; ownProtection_ stays empty.
SysCtl::SysCtl(Clock& clock, ChipClocks& clocks, FlashProtection& protection)
    : clock_(clock), clocks_(clocks), protection_(protection) {
    defineRows();
}

void SysCtl::defineRows() {
    // Both handlers ignore their arguments and read the registers back, so they rely on the new
    // value being stored before they are called.
    const auto gatingWrite = [this](std::uint32_t, std::uint32_t) { gatingWritten(); };
    const auto clockTreeWrite = [this](std::uint32_t, std::uint32_t) { clockTreeWritten(); };
    std::vector<Register> rows{
        {"DID0", DID0, kDid0, 0, Access::ReadOnly},
        {"DID1", DID1, kDid1, 0, Access::ReadOnly},
        {"RIS", RIS, 0, 0, Access::ReadOnly},  // the model latches its bits
        {"IMC",
         IMC,
         0,
         SYSCTL_INT_ALL,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateInterrupt(); }},
        // Reads RIS as IMC masks it; writing 1 clears that bit of RIS.
        {"MISC", MISC, 0, SYSCTL_INT_ALL, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return registers().value(RIS) & registers().value(IMC); },
         [this](std::uint32_t written, std::uint32_t) {
             // This clears the raw bit whether or not IMC lets it through, so a masked cause can
             // be cleared here too.
             registers().value(RIS) &= ~(written & SYSCTL_INT_ALL);
             updateInterrupt();
         }},
        {"RESC", RESC, kRescPowerOn, RESC_WRITABLE},
        {"RCC", RCC, RCC_RESET, RCC_WRITABLE, Access::ReadWrite, 32, 0, {}, clockTreeWrite},
        {"GPIOHBCTL", GPIOHBCTL, GPIOHBCTL_RESET, GPIOHBCTL_WRITABLE},
        {"RCC2", RCC2, RCC2_RESET, RCC2_WRITABLE, Access::ReadWrite, 32, 0, {}, clockTreeWrite},
        {"MOSCCTL", MOSCCTL, 0, MOSCCTL_WRITABLE},
        {"RCGC0", RCGC0, RCGC0_RESET, RCGC0_WRITABLE, Access::ReadWrite, 32, 0, {}, gatingWrite},
        {"RCGC1", RCGC1, 0, RCGC1_WRITABLE, Access::ReadWrite, 32, 0, {}, gatingWrite},
        {"RCGC2", RCGC2, 0, RCGC2_WRITABLE, Access::ReadWrite, 32, 0, {}, gatingWrite},
        {"SCGC0", SCGC0, RCGC0_RESET, RCGC0_WRITABLE},
        {"SCGC1", SCGC1, 0, RCGC1_WRITABLE},
        {"SCGC2", SCGC2, 0, RCGC2_WRITABLE},
        {"DCGC0", DCGC0, RCGC0_RESET, RCGC0_WRITABLE},
        {"DCGC1", DCGC1, 0, RCGC1_WRITABLE},
        {"DCGC2", DCGC2, 0, RCGC2_WRITABLE},
        {"DSLPCLKCFG", DSLPCLKCFG, DSLPCLKCFG_RESET, DSLPCLKCFG_WRITABLE},
        {"PLLFREQ0", PLLFREQ0, PLLFREQ0_RESET, 0, Access::ReadOnly},
        {"PLLFREQ1", PLLFREQ1, PLLFREQ1_RESET, 0, Access::ReadOnly},
        {"PLLSTAT", PLLSTAT, 0, 0, Access::ReadOnly, 32, 0,
         [this](std::uint32_t) { return pllLocked_ ? PLLSTAT_LOCK : 0u; }},
    };
    for (const KindInfo& k : kKindInfo) {
        const std::uint32_t at = word(k.kind);
        rows.push_back({std::string("PP") + k.name, PP_BANK + at, k.present, 0, Access::ReadOnly});
        rows.push_back({std::string("SR") + k.name, SR_BANK + at, 0, k.present});
        rows.push_back({std::string("RCGC") + k.name,
                        RCGC_BANK + at,
                        k.clockedAtReset,
                        k.present,
                        Access::ReadWrite,
                        32,
                        0,
                        {},
                        gatingWrite});
        rows.push_back({std::string("SCGC") + k.name, SCGC_BANK + at, k.clockedAtReset, k.present});
        rows.push_back({std::string("DCGC") + k.name, DCGC_BANK + at, k.clockedAtReset, k.present});
        rows.push_back({std::string("PR") + k.name, PR_BANK + at, 0, 0, Access::ReadOnly, 32, 0,
                        [this, kind = k.kind](std::uint32_t) { return ready(kind); }});
    }
    addFlashRegisters(rows);
    define(std::move(rows));
    systemClockWatch_ = clocks_.system.changed.subscribe([this](std::uint64_t) { updatePwmClock(); });
    // Has to come last: it reads RESC, refreshes the flash rows and derives the running clocks
    // from the gating registers, all of which need the rows defined above.
    reset();
}

void SysCtl::addFlashRegisters(std::vector<Register>& rows) {
    // A row reads the shared register and passes writes on; its stored value follows, for the state.
    const auto shared = [&](std::string name, std::uint32_t offset, std::function<std::uint32_t()> get,
                            std::function<void(std::uint32_t)> set) {
        // reset() goes through this list to bring the stored values back in line with protection_.
        flashRegisters_.push_back(offset);
        rows.push_back({std::move(name), offset, FlashProtection::kAllEnabled, 0, Access::ReadWrite, 32, 0,
                        [get](std::uint32_t) { return get(); },
                        [this, offset, get, set](std::uint32_t written, std::uint32_t) {
                            // BOOTCFG passes no setter, so a write to it leaves the protection
                            // object alone. The stored value is then taken from get() and not from
                            // `written`, so it shows what that object really holds.
                            if (set) set(written);
                            registers().value(offset) = get();
                        }});
    };
    // The lambdas below outlive this function. Capturing p by reference binds them to the
    // FlashProtection object itself, not to this local name, and the row handlers hold their own
    // copies of get and set.
    FlashProtection& p = protection_;
    for (unsigned n = 0; n < FLASH_PROTECTION_WORDS; ++n) {
        const std::uint32_t at = 4 * n;
        shared(
            "FMPRE" + std::to_string(n), FMPRE0 + at, [&p, n] { return p.fmpre(n); },
            [&p, n](std::uint32_t v) { p.writeFmpre(n, v); });
        shared(
            "FMPPE" + std::to_string(n), FMPPE0 + at, [&p, n] { return p.fmppe(n); },
            [&p, n](std::uint32_t v) { p.writeFmppe(n, v); });
    }
    // FMPRE0 and FMPPE0 again at the addresses of earlier parts.
    shared(
        "FMPRE", FMPRE, [&p] { return p.fmpre(0); }, [&p](std::uint32_t v) { p.writeFmpre(0, v); });
    shared(
        "FMPPE", FMPPE, [&p] { return p.fmppe(0); }, [&p](std::uint32_t v) { p.writeFmppe(0, v); });
    // BOOTCFG changes only through a commit, which takes the new value from FMD.
    shared("BOOTCFG", BOOTCFG, [&p] { return p.bootcfg(); }, {});
    for (unsigned n = 0; n < FLASH_USER_REGS; ++n)
        shared(
            "USER_REG" + std::to_string(n), USER_REG0 + 4 * n, [&p, n] { return p.user(n); },
            [&p, n](std::uint32_t v) { p.writeUser(n, v); });
}

// The scheduled callbacks capture `this`, so any that is still pending must be cancelled before
// the block goes away.
SysCtl::~SysCtl() {
    for (const Clock::EventId id : settleEvents_) clock_.cancel(id);
    cancelClockEvents();
}

std::unique_ptr<Block> SysCtl::build(const BlockSite& site) {
    return std::make_unique<SysCtl>(site.clock, site.clocks, site.storage.protection);
}

void SysCtl::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    for (const KindInfo& k : kKindInfo) {
        const auto kind = static_cast<unsigned>(k.kind);
        state.emplace_back(std::string("running ") + k.name, running_[kind]);
        for (unsigned n = 0; n < 32; ++n)
            if ((k.present >> n) & 1u)
                state.emplace_back(std::string("settles ") + k.name + std::to_string(n), settlesAt_[kind][n]);
    }
    // Events are recorded as a count here and as yes or no below, not by their ids.
    state.emplace_back("settle events", settleEvents_.size());
    state.insert(state.end(), {{"main oscillator running", moscRunning_},
                               {"main oscillator power-up event", moscEvent_.has_value()},
                               {"PLL reference", static_cast<std::uint64_t>(pllInput_.reference)},
                               {"PLL output", pllInput_.outputHz},
                               {"PLL locked", pllLocked_},
                               {"PLL lock event", pllEvent_.has_value()},
                               {"system clock", systemClock_.hz},
                               {"interrupt line", interruptLine_}});
}

void SysCtl::reset() {
    // RegisterBlock::reset() would put RESC back to its power-on value and lose the causes
    // gathered so far, so they are saved here and restored after it.
    const std::uint32_t causes = registers().value(RESC);
    protection_.reset();
    RegisterBlock::reset();
    registers().value(RESC) = causes;
    // The shared registers' rows show what the reset brought back.
    for (const std::uint32_t offset : flashRegisters_) registers().value(offset) = *registers().peek(offset);
    for (const Clock::EventId id : settleEvents_) clock_.cancel(id);
    // The list must match the events still pending, because each settle callback removes the first
    // entry.
    settleEvents_.clear();
    // What runs at reset has long settled when the first instruction executes.
    for (auto& kind : settlesAt_) kind.fill(0);
    // With the settle cycles at 0, clocks gated on at reset count as clocked at once. Both arrays
    // are complete before the signal goes out, so a listener that calls clocked() gets the state
    // after the reset.
    for (const KindInfo& k : kKindInfo) running_[static_cast<unsigned>(k.kind)] = gating(k.kind);
    gatingChanged.emit();

    // A power-up or lock event left from before the reset would otherwise set moscRunning_ or
    // pllLocked_ later on.
    cancelClockEvents();
    moscRunning_ = pllLocked_ = false;
    // With no input remembered, the next settings that can lock the PLL differ from it and start a
    // full lock.
    pllInput_ = {};
    settings_ = ClockSettings::from(RCC_RESET, RCC2_RESET);
    updateSystemClock();
    updateInterrupt();
    // Called directly because RCC's PWM divider may have gone back to its reset value while the
    // system clock's rate stayed the same.
    updatePwmClock();
}

void SysCtl::recordReset(ResetCause cause) {
    // Works on the stored value, so the causes add up: a power-on followed by a software reset
    // leaves RESC_POR | RESC_SW, until the next power-on assigns RESC_POR alone.
    std::uint32_t& causes = registers().value(RESC);
    switch (cause) {
    case ResetCause::PowerOn: causes = RESC_POR; break;
    case ResetCause::External: causes |= RESC_EXT; break;
    case ResetCause::Software: causes |= RESC_SW; break;
    case ResetCause::Watchdog0: causes |= RESC_WDT0; break;
    case ResetCause::Watchdog1: causes |= RESC_WDT1; break;
    }
}

// Both optionals are empty afterwards, which clockTreeWritten() takes to mean that nothing is
// pending; calling this again does nothing.
void SysCtl::cancelClockEvents() {
    for (std::optional<Clock::EventId>* event : {&moscEvent_, &pllEvent_}) {
        if (*event) clock_.cancel(**event);
        event->reset();
    }
}

void SysCtl::clockTreeWritten() {
    settings_ = ClockSettings::from(registers().value(RCC), registers().value(RCC2));
    if (settings_.moscDisabled) {
        // Setting MOSCDIS during the start-up time abandons the power-up, so its interrupt is not
        // raised; clearing it again starts the full delay anew.
        if (moscEvent_) clock_.cancel(*moscEvent_);
        moscEvent_.reset();
        moscRunning_ = false;
    } else if (!moscRunning_ && !moscEvent_) {
        // Reached when the oscillator is neither running nor starting, so further writes of RCC
        // during the start-up do not prolong it.
        moscEvent_ = clock_.scheduleIn(kMoscStartup, [this] {
            moscEvent_.reset();
            moscPoweredUp();
        });
    }
    // Must come before updateSystemClock(): it drops pllLocked_ when the input changed, and the
    // rate would otherwise be computed as if the PLL were still locked on the new settings.
    followPllInput();
    updateSystemClock();
    // Needed even when the system clock keeps its rate, since the same write may have changed
    // USEPWMDIV or PWMDIV.
    updatePwmClock();
}

// The settings have not changed here, but a PLL set to the main oscillator had no reference until
// now, so followPllInput() finds a new input and starts the lock.
void SysCtl::moscPoweredUp() {
    moscRunning_ = true;
    raise(SYSCTL_INT_MOSCPUP);
    followPllInput();
    updateSystemClock();
}

// Works out what the PLL would lock to and compares it with the last input. A changed XTAL alters
// the output rate and so restarts the lock, while a write that touches just BYPASS or the divider
// leaves a lock, or one in progress, as it is.
void SysCtl::followPllInput() {
    PllInput input;
    if (!settings_.pllPowerDown) {
        input.outputHz = pllOutputHz(settings_, moscRunning_);
        // The reference stays None when there is no output, so all settings that cannot lock
        // compare equal. It is compared along with the rate because the main oscillator and PIOSC
        // both run at 16 MHz and give the same output.
        if (input.outputHz != 0) input.reference = settings_.oscillator;
    }
    if (input == pllInput_) return;
    pllInput_ = input;
    pllLocked_ = false;
    if (pllEvent_) clock_.cancel(*pllEvent_);
    pllEvent_.reset();
    if (input.outputHz == 0) return;
    // The output is not 0 here, so the reference has a rate and therefore a period. At 16 MHz, 512
    // clocks take 32 µs.
    const Time lockTime = periodOf(oscillatorHz(input.reference, moscRunning_)) * kPllLockReferenceClocks;
    pllEvent_ = clock_.scheduleIn(lockTime, [this] {
        pllEvent_.reset();
        pllLocked_ = true;
        raise(SYSCTL_INT_PLLL);
        // With BYPASS clear, this is the moment the system clock moves from the oscillator to the
        // PLL.
        updateSystemClock();
    });
}

void SysCtl::updateSystemClock() {
    // The sim:: prefix is needed because the member systemClock() hides the free function of that
    // name.
    systemClock_ = sim::systemClock(settings_, moscRunning_, pllLocked_);
    clocks_.system.set(systemClock_.hz);
}

void SysCtl::raise(std::uint32_t rawInterrupts) {
    // The bit is latched whatever IMC says; if it is masked, the line rises when a later write of
    // IMC lets it through.
    registers().value(RIS) |= rawInterrupts;
    updateInterrupt();
}

void SysCtl::updateInterrupt() {
    const bool asserted = (registers().value(RIS) & registers().value(IMC)) != 0;
    // Listeners hear of changes of level alone: a second cause arriving while the line is high
    // emits nothing. The new level is stored before the signal goes out.
    if (asserted == interruptLine_) return;
    interruptLine_ = asserted;
    interruptChanged.emit(asserted);
}

// An 80 MHz system clock with USEPWMDIV set and PWMDIV = 2 gives 80 / 8 = 10 MHz.
void SysCtl::updatePwmClock() { clocks_.pwm.set(clocks_.system.hz() / pwmDivisor(registers().value(RCC))); }

// RCGCGPIO = 0x01 with port F's bit set in RCGC2 gives 0x21. Clearing a bit in one register
// therefore does not stop a clock that the other still asks for.
std::uint32_t SysCtl::gating(Kind kind) const {
    std::uint32_t bits = registers().value(RCGC_BANK + word(kind));
    for (const LegacyBit& l : kLegacyBits)
        if (l.kind == kind && (registers().value(l.reg) & l.bit)) bits |= 1u << l.instance;
    return bits;
}

bool SysCtl::clocked(Kind kind, unsigned instance) const {
    const auto k = static_cast<unsigned>(kind);
    // The bound comes first because shifting a 32-bit value by 32 or more is undefined. The settle
    // time is inclusive, so a block already counts as clocked at the instant its settle event
    // fires.
    return instance < 32 && ((running_[k] >> instance) & 1u) &&
           clock_.now() >= clock_.timeOfCycle(settlesAt_[k][instance]);
}

// Worked out at each read of a PR register, so a bit turns to 1 as time passes, without anything
// writing the row.
std::uint32_t SysCtl::ready(Kind kind) const {
    std::uint32_t bits = 0;
    for (unsigned n = 0; n < 32; ++n)
        if (clocked(kind, n)) bits |= 1u << n;
    return bits;
}

void SysCtl::gatingWritten() {
    bool stopped = false;
    bool started = false;
    // The settle time counts system clocks from the edge at or after the write.
    const Cycles settled = clock_.cycleFrom(clock_.now()) + kSettleCycles;
    // Each kind is checked because one legacy register gates several: a single write of RCGC2 can
    // start GPIO ports, the DMA and the USB together.
    for (const KindInfo& k : kKindInfo) {
        const auto index = static_cast<unsigned>(k.kind);
        const std::uint32_t now = gating(k.kind);
        // Going from 0x03 to 0x06, `on` is 0x04 and instance 0 counts as stopped; instance 1 stays
        // on and keeps the settle cycle it had.
        const std::uint32_t on = now & ~running_[index];
        stopped |= (running_[index] & ~now) != 0;
        for (unsigned n = 0; n < 32; ++n)
            if ((on >> n) & 1u) settlesAt_[index][n] = settled;
        started |= on != 0;
        running_[index] = now;
    }
    // A stop takes effect at once, so it is announced now; a started clock does not change
    // clocked() until it has settled. running_ is already up to date for every kind.
    if (stopped) gatingChanged.emit();
    if (started) {
        // One event serves all the clocks this write started, since they share the same settle
        // cycle.
        settleEvents_.push_back(clock_.scheduleAtCycle(settled, [this] {
            settleEvents_.erase(settleEvents_.begin());  // events fire in the order they were scheduled
            gatingChanged.emit();
        }));
    }
}

}  // namespace sim
