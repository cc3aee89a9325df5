#include "sim/peripherals/scs/scs.h"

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

constexpr std::uint32_t at(std::uint32_t address) { return address - SCS_BASE; }

bool grants(std::uint32_t cpacr, std::uint32_t shift) { return ((cpacr >> shift) & kCpPrivileged) != 0; }

}  // namespace

SystemControlSpace::SystemControlSpace(Clock& clock) : systick_(clock) {
    systick_.onInterrupt([this] { setPending(EXC_SYSTICK); });
}

bool SystemControlSpace::fpuEnabled() const { return grants(cpacr_, kCp10Shift) && grants(cpacr_, kCp11Shift); }

unsigned SystemControlSpace::pendingException() const {
    for (unsigned exception : {EXC_PENDSV, EXC_SYSTICK})
        if (pending_ & (1u << exception)) return exception;
    return 0;
}

void SystemControlSpace::setPending(unsigned exception) {
    pending_ |= 1u << exception;
    pendingRaised.emit(exception);
}

void SystemControlSpace::clearPending(unsigned exception) { pending_ &= ~(1u << exception); }

void SystemControlSpace::recordFault(std::uint32_t cfsrBits, std::optional<std::uint32_t> busAddress) {
    cfsr_ |= cfsrBits;
    hfsr_ |= HFSR_FORCED;
    if (busAddress) {
        bfar_ = *busAddress;
        cfsr_ |= CFSR_BFARVALID;
    }
}

std::optional<unsigned> SystemControlSpace::bankIndex(std::uint32_t address, std::uint32_t base, unsigned words) {
    if (address < base || address >= base + 4 * words) return std::nullopt;
    return (address - base) / 4;
}

std::uint32_t SystemControlSpace::icsr() const {
    std::uint32_t value = activeSource_ ? (activeSource_() & ICSR_VECTACTIVE_MASK) : 0;
    value |= pendingException() << ICSR_VECTPENDING_SHIFT;
    if (pending_ & (1u << EXC_SYSTICK)) value |= ICSR_PENDSTSET;
    if (pending_ & (1u << EXC_PENDSV)) value |= ICSR_PENDSVSET;
    return value;
}

std::uint32_t SystemControlSpace::read(std::uint32_t offset) {
    const std::uint32_t address = SCS_BASE + offset;
    if (address >= SYSTICK_BASE && SysTick::implements(address - SYSTICK_BASE))
        return systick_.read(address - SYSTICK_BASE);
    if (auto i = bankIndex(address, NVIC_EN0, NVIC_IRQ_WORDS)) return enabled_[*i];
    if (auto i = bankIndex(address, NVIC_DIS0, NVIC_IRQ_WORDS)) return enabled_[*i];
    if (auto i = bankIndex(address, NVIC_PEND0, NVIC_IRQ_WORDS)) return irqPending_[*i];
    if (auto i = bankIndex(address, NVIC_UNPEND0, NVIC_IRQ_WORDS)) return irqPending_[*i];
    if (auto i = bankIndex(address, NVIC_PRI0, NVIC_PRI_WORDS)) return irqPriority_[*i];
    if (auto i = bankIndex(address, SHPR1, 3)) return shpr_[*i];
    switch (address) {
    case CPUID: return CPUID_CORTEX_M4_R0P1;
    case ICSR: return icsr();
    case VTOR: return vtor_;
    case AIRCR: return AIRCR_VECTKEYSTAT | prigroup_;
    case SCR: return scr_;
    case CCR: return ccr_;
    case SHCSR: return shcsr_;
    case CFSR: return cfsr_;
    case HFSR: return hfsr_;
    case MMFAR: return mmfar_;
    case BFAR: return bfar_;
    case CPACR: return cpacr_;
    case FPCCR: return fpccr_;
    case FPCAR: return fpcar_;
    case FPDSCR: return fpdscr_;
    default: reportUnknown(false, offset, 0); return 0;
    }
}

void SystemControlSpace::write(std::uint32_t offset, std::uint32_t value) {
    const std::uint32_t address = SCS_BASE + offset;
    if (address >= SYSTICK_BASE && SysTick::implements(address - SYSTICK_BASE))
        return systick_.write(address - SYSTICK_BASE, value);
    if (auto i = bankIndex(address, NVIC_EN0, NVIC_IRQ_WORDS)) {
        enabled_[*i] |= value;
        return;
    }
    if (auto i = bankIndex(address, NVIC_DIS0, NVIC_IRQ_WORDS)) {
        enabled_[*i] &= ~value;
        return;
    }
    if (auto i = bankIndex(address, NVIC_PEND0, NVIC_IRQ_WORDS)) {
        irqPending_[*i] |= value;
        return;
    }
    if (auto i = bankIndex(address, NVIC_UNPEND0, NVIC_IRQ_WORDS)) {
        irqPending_[*i] &= ~value;
        return;
    }
    if (auto i = bankIndex(address, NVIC_PRI0, NVIC_PRI_WORDS)) {
        irqPriority_[*i] = value;
        return;
    }
    if (auto i = bankIndex(address, SHPR1, 3)) {
        shpr_[*i] = value;
        return;
    }
    switch (address) {
    case CPUID: break;  // read only
    case ICSR:
        if (value & ICSR_PENDSTCLR) clearPending(EXC_SYSTICK);
        if (value & ICSR_PENDSVCLR) clearPending(EXC_PENDSV);
        if (value & ICSR_PENDSTSET) setPending(EXC_SYSTICK);
        if (value & ICSR_PENDSVSET) setPending(EXC_PENDSV);
        break;
    case VTOR: vtor_ = value & VTOR_TBLOFF_MASK; break;
    case AIRCR:
        // Without the key the write is ignored; a requested reset is not modelled.
        if ((value & AIRCR_VECTKEY_MASK) == AIRCR_VECTKEY) prigroup_ = value & AIRCR_PRIGROUP_MASK;
        break;
    case SCR: scr_ = value; break;
    case CCR: ccr_ = value & kCcrWritable; break;
    case SHCSR: shcsr_ = value; break;
    case CFSR: cfsr_ &= ~value; break;  // write one to clear
    case HFSR: hfsr_ &= ~value; break;
    case MMFAR: mmfar_ = value; break;
    case BFAR: bfar_ = value; break;
    case CPACR: {
        const std::uint32_t before = cpacr_;
        cpacr_ = value & kCpacrWritable;
        if (cpacr_ != before) cpacrChanged.emit(cpacr_);
        break;
    }
    case FPCCR: fpccr_ = value & kFpccrWritable; break;
    case FPCAR: fpcar_ = value & FPCAR_ADDRESS_MASK; break;
    case FPDSCR: fpdscr_ = value & FPDSCR_MASK; break;
    default: reportUnknown(true, offset, value); break;
    }
}

}  // namespace sim
