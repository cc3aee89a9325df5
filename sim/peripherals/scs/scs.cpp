/*
 * Turns loads and stores in the system control space into the state the emulated core decides by,
 * and composes status registers back from that state. read() and writeLanes() check privilege
 * first; readRegister() and writeRegister() then try SysTick, the register banks and the
 * identification words before a switch over single registers. Pending and active exceptions live
 * in two sets that register accesses, interrupt lines, SysTick and the core all change, and ICSR,
 * SHCSR and the NVIC pending and active words are computed from them at read time. Signals that
 * announce a change follow the store, so a listener can query this block at once.
 */
#include "sim/peripherals/scs/scs.h"

#include <algorithm>

#include "board/regs/cpacr.h"
#include "board/regs/systick.h"

namespace sim {

namespace {

constexpr std::uint32_t kCp10Shift = 20;
constexpr std::uint32_t kCp11Shift = 22;
constexpr std::uint32_t kCpPrivileged = 1;  // set in 01 (privileged access) and 11 (full access)
constexpr std::uint32_t kCpacrWritable = CPACR_CP10_FULL | CPACR_CP11_FULL;
constexpr std::uint32_t kCcrWritable =
    CCR_NONBASETHRDENA | CCR_USERSETMPEND | CCR_UNALIGN_TRP | CCR_DIV_0_TRP | CCR_BFHFNMIGN | CCR_STKALIGN;
constexpr std::uint32_t kFpccrWritable = FPCCR_ASPEN | FPCCR_LSPEN | FPCCR_LAZY_STATE_MASK;
// The part of SHCSR kept as a stored value; its active and pended bits are views of active_ and
// pending_, mapped by kActiveBits and kPendedBits.
constexpr std::uint32_t kShcsrEnables = SHCSR_MEMFAULTENA | SHCSR_BUSFAULTENA | SHCSR_USGFAULTENA;

// SysTick calibration: a reference clock (PIOSC / 4) exists, no exact 10 ms count is given.
constexpr std::uint32_t STCALIB = 0xE000E01C;
constexpr std::uint32_t kStcalib = 1u << 30;  // SKEW

// Read-only identification words by address: the CPUID feature registers, MVFR0-2 and the
// CoreSight identification of the system control space, as the Cortex-M4 with FPv4-SP gives them.
struct IdWord {
    std::uint32_t address;
    std::uint32_t value;
};
// Searched before the switch in registerValue() and in writeRegister(), so an address listed here
// hides a case for the same address there. Writes to a listed address are dropped without a
// report, STIR excepted, which writeRegister() handles earlier.
constexpr std::array kIdWords{
    IdWord{CPUID, CPUID_CORTEX_M4_R0P1},
    IdWord{ICTR, ICTR_INTLINESNUM},
    IdWord{STCALIB, kStcalib},
    IdWord{0xE000ED40, 0x00000030},  // ID_PFR0: Thumb-2
    IdWord{0xE000ED44, 0x00000200},  // ID_PFR1: M-profile programmers' model
    IdWord{0xE000ED48, 0x00100000},  // ID_DFR0: M-profile debug
    IdWord{0xE000ED4C, 0x00000000},  // ID_AFR0
    IdWord{0xE000ED50, 0x00100030},  // ID_MMFR0
    IdWord{0xE000ED54, 0x00000000},  // ID_MMFR1
    IdWord{0xE000ED58, 0x01000000},  // ID_MMFR2: WFI stalling
    IdWord{0xE000ED5C, 0x00000000},  // ID_MMFR3
    IdWord{0xE000ED60, 0x01101110},  // ID_ISAR0
    IdWord{0xE000ED64, 0x02111000},  // ID_ISAR1
    IdWord{0xE000ED68, 0x21112231},  // ID_ISAR2
    IdWord{0xE000ED6C, 0x01111110},  // ID_ISAR3
    IdWord{ID_ISAR4, 0x01310132},    // ID_ISAR4
    IdWord{MPU_TYPE, MPU_TYPE_DREGION_8},
    IdWord{DHCSR, 0},           // no debugger: nothing halted, C_DEBUGEN clear
    IdWord{DCRSR, 0},           // write only
    IdWord{STIR, 0},            // write only
    IdWord{MVFR0, 0x10110021},  // single precision, 16 double-word registers
    IdWord{MVFR1, 0x11000011},
    IdWord{MVFR2, 0x00000000},
    IdWord{0xE000EFD0, 0x04},  // PID4
    IdWord{0xE000EFD4, 0x00},  // PID5
    IdWord{0xE000EFD8, 0x00},  // PID6
    IdWord{0xE000EFDC, 0x00},  // PID7
    IdWord{0xE000EFE0, 0x0C},  // PID0
    IdWord{0xE000EFE4, 0xB0},  // PID1
    IdWord{0xE000EFE8, 0x0B},  // PID2
    IdWord{0xE000EFEC, 0x00},  // PID3
    IdWord{0xE000EFF0, 0x0D},  // CID0
    IdWord{0xE000EFF4, 0xE0},  // CID1
    IdWord{0xE000EFF8, 0x05},  // CID2
    IdWord{SCS_CID3, 0xB1},    // CID3
};

// Which exception's priority byte is implemented: the system handlers with a configurable
// priority, and every interrupt line.
bool hasPriorityByte(unsigned exception) {
    switch (exception) {
    case EXC_MEMMANAGE:
    case EXC_BUSFAULT:
    case EXC_USAGEFAULT:
    case EXC_SVCALL:
    case EXC_DEBUGMON:
    case EXC_PENDSV:
    case EXC_SYSTICK: return true;
    // The upper bound also guards priority_: the last priority word starts at IRQ 136, exception
    // 152, and its fourth byte would be exception 155, one past the end of the array.
    default: return exception >= EXC_IRQ0 && exception < SystemControlSpace::kExceptions;
    }
}

// SHCSR active and pended bits, by exception.
struct HandlerBit {
    unsigned exception;
    std::uint32_t bit;
};
constexpr std::array kActiveBits{
    HandlerBit{EXC_MEMMANAGE, SHCSR_MEMFAULTACT},  HandlerBit{EXC_BUSFAULT, SHCSR_BUSFAULTACT},
    HandlerBit{EXC_USAGEFAULT, SHCSR_USGFAULTACT}, HandlerBit{EXC_SVCALL, SHCSR_SVCALLACT},
    HandlerBit{EXC_DEBUGMON, SHCSR_MONITORACT},    HandlerBit{EXC_PENDSV, SHCSR_PENDSVACT},
    HandlerBit{EXC_SYSTICK, SHCSR_SYSTICKACT}};
constexpr std::array kPendedBits{
    HandlerBit{EXC_USAGEFAULT, SHCSR_USGFAULTPENDED}, HandlerBit{EXC_MEMMANAGE, SHCSR_MEMFAULTPENDED},
    HandlerBit{EXC_BUSFAULT, SHCSR_BUSFAULTPENDED}, HandlerBit{EXC_SVCALL, SHCSR_SVCALLPENDED}};

// Index of the register word at address in the bank starting at base, if it is one.
std::optional<unsigned> bankIndex(std::uint32_t address, std::uint32_t base, unsigned words) {
    // The end is exclusive. The division rounds down, so an address inside a word gives that word:
    // base + 6 is index 1.
    if (address < base || address >= base + 4 * words) return std::nullopt;
    return (address - base) / 4;
}

bool grants(std::uint32_t cpacr, std::uint32_t shift) { return ((cpacr >> shift) & kCpPrivileged) != 0; }

// Bits of the lines that exist in word `word` of an NVIC bit bank.
constexpr std::uint32_t lineMask(unsigned word) {
    const unsigned first = 32 * word;
    if (first + 32 <= NVIC_IRQ_LINES) return 0xFFFFFFFF;
    return first >= NVIC_IRQ_LINES ? 0 : (1u << (NVIC_IRQ_LINES - first)) - 1;
}

}  // namespace

// systick_ is declared before systickInterrupt_, so it exists when the subscription is made and
// outlives it on destruction. The callback holds `this`, which ties the subscription to this
// object's address.
SystemControlSpace::SystemControlSpace(Clock& clock, ChipClocks& clocks)
    : systick_(clock, clocks), systickInterrupt_(systick_.interrupt.subscribe([this] { setPending(EXC_SYSTICK); })) {}

std::unique_ptr<Block> SystemControlSpace::build(const BlockSite& site) {
    return std::make_unique<SystemControlSpace>(site.clock, site.clocks);
}

void SystemControlSpace::reset() {
    systick_.reset();
    pending_.reset();
    active_.reset();
    priority_.fill(0);
    enabled_.fill(0);
    lines_.reset();
    // The sources set by activeExceptionFrom() and privilegeFrom() are wiring rather than register
    // state, and they survive a reset.
    actlr_ = vtor_ = prigroup_ = scr_ = shcsrEnables_ = 0;
    ccr_ = CCR_RESET;
    cfsr_ = hfsr_ = dfsr_ = mmfar_ = bfar_ = afsr_ = 0;
    // Sampled before cpacr_ is cleared, since fpuEnabled() would answer false afterwards. The
    // signal itself waits until the end, when the listener finds the floating-point registers
    // reset too.
    const bool fpuWasEnabled = fpuEnabled();
    cpacr_ = 0;
    mpuCtrl_ = mpuRnr_ = 0;
    mpuRbar_.fill(0);
    mpuRasr_.fill(0);
    dcrdr_ = 0;
    // Goes through the setter rather than a plain store so that listeners hear of tracing being
    // switched off by the reset.
    setDemcr(0);
    fpccr_ = FPCCR_RESET;
    fpcar_ = fpdscr_ = 0;
    if (fpuWasEnabled) cpacrChanged.emit(cpacr_);
}

void SystemControlSpace::setDemcr(std::uint32_t value) {
    // The old state is taken before the store and compared after it, so a write that leaves TRCENA
    // as it was stays silent.
    const bool traced = traceEnabled();
    demcr_ = value & DEMCR_MASK;
    if (traceEnabled() != traced) traceEnableChanged.emit(traceEnabled());
}

// Each field is judged by its low bit: 0x00500000 has 01 in both and enables the FPU, while
// 0x00300000 has 11 for CP10 but 00 for CP11 and does not.
bool SystemControlSpace::fpuEnabled() const { return grants(cpacr_, kCp10Shift) && grants(cpacr_, kCp11Shift); }

// --- exception state

void SystemControlSpace::setPending(unsigned exception) {
    if (exception >= kExceptions) return;
    pending_.set(exception);
    // Emitted even if the exception was already pending; a caller that wants one signal per
    // transition tests first, as setInterruptLine() does.
    pendingRaised.emit(exception);
}

void SystemControlSpace::clearPending(unsigned exception) {
    if (exception < kExceptions) pending_.reset(exception);
}

void SystemControlSpace::setActive(unsigned exception, bool active) {
    if (exception >= kExceptions) return;
    active_.set(exception, active);
    // A handler that returns without quieting its peripheral is pended again here. The active bit
    // is cleared first, so a listener of pendingRaised already sees the exception as inactive.
    if (!active && exception >= EXC_IRQ0 && lines_[exception - EXC_IRQ0]) setPending(exception);
}

int SystemControlSpace::priority(unsigned exception) const {
    switch (exception) {
    case EXC_RESET: return kResetPriority;
    case EXC_NMI: return kNmiPriority;
    case EXC_HARDFAULT: return kHardFaultPriority;
    // Exceptions without a priority byte keep the 0 from reset(), because writePriorityWord()
    // skips them. Numbers out of range get the thread priority, which is less urgent than that of
    // an existing exception.
    default: return exception < kExceptions ? priority_[exception] : kThreadPriority;
    }
}

int SystemControlSpace::groupPriority(int priority) const {
    // Fixed priorities must skip the rounding: -1 % 2 is -1 in C++, so HardFault would come out as
    // 0 and tie with the most urgent configurable priority.
    if (priority < 0) return priority;
    // PRIGROUP n: bits 7 to n+1 are the group priority, bits n to 0 the subpriority.
    const int groupValue = 2 << prigroup_;
    // With PRIGROUP 5 the group size is 64, so priority 0xA0 (160) becomes 160 - 32 = 128.
    // kThreadPriority is a multiple of each size from 2 to 256 and stays 256.
    return priority - priority % groupValue;
}

int SystemControlSpace::activeGroupPriority() const {
    // Lower numbers are more urgent, so the search starts from the thread level and takes the
    // minimum.
    int highest = kThreadPriority;
    active_.forEach([&](unsigned e) { highest = std::min(highest, groupPriority(priority(e))); });
    return highest;
}

unsigned SystemControlSpace::pendingException() const {
    unsigned best = 0;
    pending_.forEach([&](unsigned e) {
        if (e >= EXC_IRQ0 && !irqEnabled(e - EXC_IRQ0)) return;
        // Compares full priorities, subpriority included, unlike the preemption test. The strict
        // comparison with an ascending walk settles ties for the lowest number: IRQ 3 and IRQ 7,
        // both at 0x40, give exception 19. Zero doubles as "none yet".
        if (best == 0 || priority(e) < priority(best)) best = e;
    });
    return best;
}

bool SystemControlSpace::handlerEnabled(unsigned exception) const {
    switch (exception) {
    case EXC_MEMMANAGE: return shcsrEnables_ & SHCSR_MEMFAULTENA;
    case EXC_BUSFAULT: return shcsrEnables_ & SHCSR_BUSFAULTENA;
    case EXC_USAGEFAULT: return shcsrEnables_ & SHCSR_USGFAULTENA;
    default: return true;
    }
}

void SystemControlSpace::setInterruptLine(unsigned irq, bool high) {
    if (irq >= NVIC_IRQ_LINES) return;
    lines_.set(irq, high);
    // The test avoids a second pendingRaised for an exception that is already waiting. Lowering
    // the line updates lines_ alone; a pending state already latched stays until clearPending().
    if (high && !pending_[EXC_IRQ0 + irq]) setPending(EXC_IRQ0 + irq);
}

void SystemControlSpace::recordFault(const FaultRecord& record) {
    // Status bits accumulate over faults until firmware writes ones to them, whereas the address
    // registers hold the latest address supplied.
    cfsr_ |= record.cfsr;
    hfsr_ |= record.hfsr;
    dfsr_ |= record.dfsr;
    if (record.memAddress) {
        mmfar_ = *record.memAddress;
        cfsr_ |= CFSR_MMARVALID;
    }
    if (record.busAddress) {
        bfar_ = *record.busAddress;
        cfsr_ |= CFSR_BFARVALID;
    }
}

// --- registers

std::uint32_t SystemControlSpace::icsr() const {
    std::uint32_t value = activeSource_ ? (activeSource_() & ICSR_VECTACTIVE_MASK) : 0;
    // Also set with no active exception at all, as the count is then 0.
    if (activeCount() <= 1) value |= ICSR_RETTOBASE;
    value |= pendingException() << ICSR_VECTPENDING_SHIFT;
    // Counts pending lines whether or not they are enabled, so ISRPENDING can be set while
    // VECTPENDING, which needs an enabled candidate, reads 0.
    for (unsigned irq = 0; irq < NVIC_IRQ_LINES; ++irq)
        if (pending_[EXC_IRQ0 + irq]) value |= ICSR_ISRPENDING;
    if (pending_[EXC_SYSTICK]) value |= ICSR_PENDSTSET;
    if (pending_[EXC_PENDSV]) value |= ICSR_PENDSVSET;
    if (pending_[EXC_NMI]) value |= ICSR_NMIPENDSET;
    return value;
}

void SystemControlSpace::writeIcsr(std::uint32_t value) {
    // Clears run before sets, so a write with both the clear and the set bit for one exception
    // leaves it pending.
    if (value & ICSR_PENDSTCLR) clearPending(EXC_SYSTICK);
    if (value & ICSR_PENDSVCLR) clearPending(EXC_PENDSV);
    if (value & ICSR_PENDSTSET) setPending(EXC_SYSTICK);
    if (value & ICSR_PENDSVSET) setPending(EXC_PENDSV);
    if (value & ICSR_NMIPENDSET) setPending(EXC_NMI);
}

std::uint32_t SystemControlSpace::shcsr() const {
    std::uint32_t value = shcsrEnables_;
    for (const HandlerBit& b : kActiveBits)
        if (active_[b.exception]) value |= b.bit;
    for (const HandlerBit& b : kPendedBits)
        if (pending_[b.exception]) value |= b.bit;
    return value;
}

void SystemControlSpace::writeShcsr(std::uint32_t value) {
    shcsrEnables_ = value & kShcsrEnables;
    // Active and pended bits are replaced, not merged: a write of just SHCSR_USGFAULTENA also
    // clears SVCall's active and pended state. Firmware that means to change one enable has to
    // write back the other bits it read.
    for (const HandlerBit& b : kActiveBits) active_.set(b.exception, value & b.bit);
    for (const HandlerBit& b : kPendedBits) {
        if (value & b.bit)
            setPending(b.exception);
        else
            clearPending(b.exception);
    }
}

void SystemControlSpace::writeAircr(std::uint32_t value) {
    if ((value & AIRCR_VECTKEY_MASK) != AIRCR_VECTKEY) return;  // without the key the write is ignored
    // Stored before the reset request, so that a listener calling reset() at once leaves prigroup_
    // at 0; in the reverse order the new value would survive the reset. The request is a signal,
    // and nothing is cleared here.
    prigroup_ = (value & AIRCR_PRIGROUP_MASK) >> AIRCR_PRIGROUP_SHIFT;
    if (value & AIRCR_SYSRESETREQ) requestSystemReset();
}

std::uint32_t SystemControlSpace::priorityWord(unsigned first) const {
    std::uint32_t word = 0;
    // Bytes without an implemented priority read as 0. `first` is an exception number, so byte 2
    // of the word for IRQ 4 to 7 is exception 22, IRQ 6.
    for (unsigned byte = 0; byte < 4; ++byte)
        if (hasPriorityByte(first + byte)) word |= std::uint32_t{priority_[first + byte]} << (8 * byte);
    return word;
}

void SystemControlSpace::writePriorityWord(unsigned first, std::uint32_t value, std::uint32_t lanes) {
    for (unsigned byte = 0; byte < 4; ++byte) {
        // A byte takes part if its lane has a bit set. With lanes 0x00FF0000 just the third
        // priority changes and its three neighbours keep theirs.
        if (!((lanes >> (8 * byte)) & 0xFF) || !hasPriorityByte(first + byte)) continue;
        priority_[first + byte] = static_cast<std::uint8_t>((value >> (8 * byte)) & PRI_IMPLEMENTED);
    }
}

std::uint32_t SystemControlSpace::lineBits(const ExceptionSet<kExceptions>& state, unsigned word) const {
    std::uint32_t bits = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const unsigned irq = 32 * word + bit;
        if (irq < NVIC_IRQ_LINES && state[EXC_IRQ0 + irq]) bits |= 1u << bit;
    }
    return bits;
}

void SystemControlSpace::mpuWrite(std::uint32_t address, std::uint32_t value) {
    // RBAR and RASR at MPU_RBAR and at each of the three alias pairs after it.
    const bool rbar = ((address - MPU_RBAR) / 4) % 2 == 0;
    // Even words from MPU_RBAR are RBAR and odd ones RASR: offset 8 is word 2, an RBAR alias, and
    // offset 12 is word 3, a RASR alias.
    if (rbar) {
        // A valid region field moves mpuRnr_ for later accesses as well: an RBAR write with VALID
        // and region 3 makes the next RASR write land in mpuRasr_[3]. MPU_RNR_MASK, applied here
        // and in the MPU_RNR write, is what bounds the index into the eight-entry arrays.
        if (value & MPU_RBAR_VALID) mpuRnr_ = value & MPU_RBAR_REGION_MASK & MPU_RNR_MASK;
        mpuRbar_[mpuRnr_] = value & MPU_RBAR_ADDR_MASK;
    } else {
        mpuRasr_[mpuRnr_] = value & MPU_RASR_MASK;
    }
}

std::uint32_t SystemControlSpace::readRegister(std::uint32_t address) {
    // Taken ahead of registerValue(), which answers SysTick addresses with peek() and would skip
    // the side effects of a real read.
    if (address >= SYSTICK_BASE && SysTick::implements(address - SYSTICK_BASE))
        return systick_.read(address - SYSTICK_BASE);
    if (const std::optional<std::uint32_t> value = registerValue(address)) return *value;
    reportUnknown(false, address - SCS_BASE, 0);
    return 0;
}

std::optional<std::uint32_t> SystemControlSpace::registerValue(std::uint32_t address) const {
    if (address >= SYSTICK_BASE && SysTick::implements(address - SYSTICK_BASE))
        return systick_.peek(address - SYSTICK_BASE);
    if (auto i = bankIndex(address, NVIC_EN0, NVIC_IRQ_WORDS)) return enabled_[*i];
    // The set and clear banks are two views of one state, so both read back the same enable word;
    // the two pending banks below work likewise.
    if (auto i = bankIndex(address, NVIC_DIS0, NVIC_IRQ_WORDS)) return enabled_[*i];
    if (auto i = bankIndex(address, NVIC_PEND0, NVIC_IRQ_WORDS)) return lineBits(pending_, *i);
    if (auto i = bankIndex(address, NVIC_UNPEND0, NVIC_IRQ_WORDS)) return lineBits(pending_, *i);
    if (auto i = bankIndex(address, NVIC_ACTIVE0, NVIC_IRQ_WORDS)) return lineBits(active_, *i);
    if (auto i = bankIndex(address, NVIC_PRI0, NVIC_PRI_WORDS)) return priorityWord(EXC_IRQ0 + 4 * *i);
    if (auto i = bankIndex(address, SHPR1, 3)) return priorityWord(EXC_MEMMANAGE + 4 * *i);
    // The alias pairs do not name regions of their own: all of them show the region in mpuRnr_.
    // Its number can be ORed in because mpuRbar_ stores address bits alone.
    if (address >= MPU_RBAR && address <= MPU_RASR_A3)
        return ((address - MPU_RBAR) / 4) % 2 == 0 ? mpuRbar_[mpuRnr_] | mpuRnr_ : mpuRasr_[mpuRnr_];
    for (const IdWord& id : kIdWords)
        if (id.address == address) return id.value;
    switch (address) {
    case ACTLR: return actlr_;
    case ICSR: return icsr();
    case VTOR: return vtor_;
    // The key field reads back as a different value from the one a write needs, so storing a value
    // just read, without putting in the key, has no effect.
    case AIRCR: return AIRCR_VECTKEYSTAT | prigroup_ << AIRCR_PRIGROUP_SHIFT;
    case SCR: return scr_;
    case CCR: return ccr_;
    case SHCSR: return shcsr();
    case CFSR: return cfsr_;
    case HFSR: return hfsr_;
    case DFSR: return dfsr_;
    case MMFAR: return mmfar_;
    case BFAR: return bfar_;
    case AFSR: return afsr_;
    case CPACR: return cpacr_;
    case MPU_CTRL: return mpuCtrl_;
    case MPU_RNR: return mpuRnr_;
    case DCRDR: return dcrdr_;
    case DEMCR: return demcr_;
    case FPCCR: return fpccr_;
    case FPCAR: return fpcar_;
    case FPDSCR: return fpdscr_;
    default: return std::nullopt;
    }
}

void SystemControlSpace::writeRegister(std::uint32_t address, std::uint32_t value, std::uint32_t lanes) {
    if (address >= SYSTICK_BASE && SysTick::implements(address - SYSTICK_BASE))
        return systick_.write(address - SYSTICK_BASE, value & lanes);
    // Both priority banks come before the masking below, because they need the lanes themselves.
    // Given a masked word, a byte store would set the three neighbouring priorities to 0.
    if (auto i = bankIndex(address, NVIC_PRI0, NVIC_PRI_WORDS)) {
        writePriorityWord(EXC_IRQ0 + 4 * *i, value, lanes);
        return controlChanged.emit();
    }
    if (auto i = bankIndex(address, SHPR1, 3)) {
        writePriorityWord(EXC_MEMMANAGE + 4 * *i, value, lanes);
        return controlChanged.emit();
    }
    value &= lanes;  // other registers take a narrow store as a word with the other bytes 0
    if (auto i = bankIndex(address, NVIC_EN0, NVIC_IRQ_WORDS)) {
        // Ones enable and zeros do nothing. The mask keeps bits of nonexistent lines from being
        // stored and read back.
        enabled_[*i] |= value & lineMask(*i);
        controlChanged.emit();
        return;
    }
    if (auto i = bankIndex(address, NVIC_DIS0, NVIC_IRQ_WORDS)) {
        enabled_[*i] &= ~value;
        return;
    }
    // Used after `value` has been masked by the lanes. It hands the action an exception number,
    // not a line: bit 5 of word 1 is IRQ 37, exception 53.
    const auto eachLine = [&](unsigned word, auto action) {
        for (unsigned bit = 0; bit < 32; ++bit)
            if ((value & lineMask(word)) & (1u << bit)) action(EXC_IRQ0 + 32 * word + bit);
    };
    if (auto i = bankIndex(address, NVIC_PEND0, NVIC_IRQ_WORDS))
        return eachLine(*i, [this](unsigned e) { setPending(e); });
    if (auto i = bankIndex(address, NVIC_UNPEND0, NVIC_IRQ_WORDS))
        return eachLine(*i, [this](unsigned e) { clearPending(e); });
    if (bankIndex(address, NVIC_ACTIVE0, NVIC_IRQ_WORDS)) return;  // read only
    if (address >= MPU_RBAR && address <= MPU_RASR_A3) return mpuWrite(address, value);
    // Must precede the kIdWords loop: STIR is listed there so that it reads as 0, and the loop
    // would swallow the write. A line number out of range is ignored, and 5 pends exception 21.
    if (address == STIR) {
        if ((value & STIR_INTID_MASK) < NVIC_IRQ_LINES) setPending(EXC_IRQ0 + (value & STIR_INTID_MASK));
        return;
    }
    for (const IdWord& id : kIdWords)
        if (id.address == address) return;  // read only
    switch (address) {
    case ACTLR: actlr_ = value & ACTLR_MASK; break;
    case ICSR: writeIcsr(value); break;
    case VTOR: vtor_ = value & VTOR_TBLOFF_MASK; break;
    case AIRCR:
        writeAircr(value);
        // Sent even when writeAircr() rejected the key, so a listener has to cope with a call
        // after which nothing differs.
        controlChanged.emit();
        break;
    case SCR: scr_ = value & SCR_MASK; break;
    case CCR:
        ccr_ = value & kCcrWritable;
        controlChanged.emit();
        break;
    case SHCSR:
        writeShcsr(value);
        controlChanged.emit();
        break;
    // A stored 0x82 written with 0x80 becomes 0x02. Clearing a valid bit this way leaves the
    // address in MMFAR or BFAR untouched.
    case CFSR: cfsr_ &= ~value; break;  // write one to clear
    case HFSR: hfsr_ &= ~value; break;
    case DFSR: dfsr_ &= ~value; break;
    case MMFAR: mmfar_ = value; break;
    case BFAR: bfar_ = value; break;
    case AFSR: afsr_ = value; break;
    case CPACR: {
        const std::uint32_t before = cpacr_;
        cpacr_ = value & kCpacrWritable;
        // Compared after masking, so a write that differs just in unimplemented bits emits
        // nothing.
        if (cpacr_ != before) cpacrChanged.emit(cpacr_);
        break;
    }
    case MPU_CTRL: mpuCtrl_ = value & MPU_CTRL_MASK; break;
    case MPU_RNR: mpuRnr_ = value & MPU_RNR_MASK; break;
    case DCRDR: dcrdr_ = value; break;
    case DEMCR: setDemcr(value); break;
    case FPCCR:
        // The mask limits firmware writes alone; the core's setFpccr() stores its value whole.
        fpccr_ = value & kFpccrWritable;
        controlChanged.emit();
        break;
    case FPCAR: fpcar_ = value & FPCAR_ADDRESS_MASK; break;
    case FPDSCR: fpdscr_ = value & FPDSCR_MASK; break;
    default: reportUnknown(true, address - SCS_BASE, value); break;
    }
}

std::uint32_t SystemControlSpace::read(std::uint32_t offset) {
    // A denied read stops before readRegister(), so it neither triggers SysTick's read effects nor
    // reports an unknown register.
    if (!privileged()) {
        deniedAccess.emit(SCS_BASE + offset, false);
        return 0;
    }
    return readRegister(SCS_BASE + offset);
}

// Skips the privilege check and raises no signal, so it can show registers that the running code
// may not read.
std::optional<std::uint32_t> SystemControlSpace::peek(std::uint32_t offset) { return registerValue(SCS_BASE + offset); }

bool SystemControlSpace::readIsSteady(std::uint32_t offset) {
    const std::uint32_t address = SCS_BASE + offset;
    // A denied read emits deniedAccess each time, so it cannot count as steady. The same goes for
    // an address without a register, whose read makes a report.
    if (!privileged()) return false;
    if (address >= SYSTICK_BASE && SysTick::implements(address - SYSTICK_BASE))
        return systick_.readIsSteady(address - SYSTICK_BASE);
    return registerValue(address).has_value();
}

void SystemControlSpace::write(std::uint32_t offset, std::uint32_t value) { writeLanes(offset, value, 0xFFFFFFFF); }

void SystemControlSpace::writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) {
    const std::uint32_t address = SCS_BASE + offset;
    // Unprivileged code may only trigger interrupts through STIR, and only with USERSETMPEND.
    if (!privileged() && !(address == STIR && (ccr_ & CCR_USERSETMPEND))) {
        // Reached before a register is touched, so the store has no effect beyond this signal.
        deniedAccess.emit(address, true);
        return;
    }
    writeRegister(address, value, lanes);
}

}  // namespace sim
