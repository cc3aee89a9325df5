#pragma once
// The core's system control space (0xE000E000, 4 KB): SysTick, the NVIC (enable, pending, active
// and priority state of every exception and of the 139 interrupt lines), the system control
// block, the MPU and core debug registers, CPACR and the floating-point context registers.
// The emulator core takes the exceptions this block selects and reports faults back here;
// peripheral models raise their interrupt lines through setInterruptLine().
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "board/regs/scb.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/peripherals/scs/exception_set.h"
#include "sim/peripherals/systick/systick.h"
#include "sim/time/clock.h"

namespace sim {

class SystemControlSpace : public RegisterBlock {
public:
    static constexpr unsigned kExceptions = EXC_IRQ0 + NVIC_IRQ_LINES;
    // Fixed priorities of reset, NMI and HardFault; every configurable one is 0-255.
    static constexpr int kResetPriority = -3;
    static constexpr int kNmiPriority = -2;
    static constexpr int kHardFaultPriority = -1;
    // Execution priority with nothing active and nothing masked: below every exception.
    static constexpr int kThreadPriority = 256;

    SystemControlSpace(Clock& clock, ChipClocks& clocks);
    static std::unique_ptr<Block> build(const BlockSite& site);

    std::uint32_t read(std::uint32_t offset) override;
    std::optional<std::uint32_t> peek(std::uint32_t offset) override;
    // Every register but SysTick's holds its value until an access or an exception changes it.
    bool readIsSteady(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;
    void writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) override;
    // Every register and all exception state back to reset values, SysTick included.
    void reset() override;

    SysTick& systick() { return systick_; }

    // --- Exception state, by exception number (IRQ n is EXC_IRQ0 + n).
    bool pending(unsigned exception) const { return exception < kExceptions && pending_[exception]; }
    void setPending(unsigned exception);
    void clearPending(unsigned exception);
    bool active(unsigned exception) const { return exception < kExceptions && active_[exception]; }
    void setActive(unsigned exception, bool active);
    unsigned activeCount() const { return static_cast<unsigned>(active_.count()); }
    // The priority the exception runs at: fixed for reset, NMI and HardFault, else its byte.
    int priority(unsigned exception) const;
    // A priority's group part under AIRCR.PRIGROUP: only it decides preemption.
    int groupPriority(int priority) const;
    // Group priority of the highest-priority active exception; kThreadPriority if none is.
    int activeGroupPriority() const;
    // The pending exception to take next: highest priority, then lowest number, among those
    // enabled (an interrupt line by its NVIC enable bit); 0 if none.
    unsigned pendingException() const;
    // MemManage, BusFault and UsageFault are taken only while SHCSR enables them; else escalate.
    bool handlerEnabled(unsigned exception) const;

    // A peripheral model's interrupt line, level-sensitive: pending while it is high, and pending
    // again when its handler returns with the line still high.
    void setInterruptLine(unsigned irq, bool high);
    bool interruptLine(unsigned irq) const { return irq < NVIC_IRQ_LINES && lines_[irq]; }

    // Emitted whenever an exception becomes pending.
    Signal<unsigned> pendingRaised;
    // Emitted when a register the core decides by changes: enables, priorities, PRIGROUP, CCR,
    // FPCCR.
    Signal<> controlChanged;
    // Emitted when CPACR changes, with its new value.
    Signal<std::uint32_t> cpacrChanged;
    // Emitted on an AIRCR write with the key and SYSRESETREQ, and when another block of the chip
    // asks for a system reset (requestSystemReset).
    Signal<> resetRequested;
    void requestSystemReset() { resetRequested.emit(); }
    // An access denied to unprivileged code (address, write); the access has no effect. The
    // other blocks of the private peripheral bus tell theirs here too.
    Signal<std::uint32_t, bool> deniedAccess;
    // Emitted when DEMCR.TRCENA, which enables the DWT and the ITM, changes, with its new value.
    Signal<bool> traceEnableChanged;

    // Supplies ICSR VECTACTIVE (the core's IPSR); none: 0.
    void activeExceptionFrom(std::function<unsigned()> source) { activeSource_ = std::move(source); }
    // Tells whether the access now being made is privileged; none: always.
    void privilegeFrom(std::function<bool()> source) { privilegeSource_ = std::move(source); }
    bool privileged() const { return !privilegeSource_ || privilegeSource_(); }
    bool traceEnabled() const { return (demcr_ & DEMCR_TRCENA) != 0; }

    std::uint32_t cpacr() const { return cpacr_; }
    // The FPU may be used: CP10 and CP11 both grant access (privileged or full).
    bool fpuEnabled() const;

    std::uint32_t vtor() const { return vtor_; }
    std::uint32_t scr() const { return scr_; }
    std::uint32_t ccr() const { return ccr_; }
    std::uint32_t fpccr() const { return fpccr_; }
    std::uint32_t fpcar() const { return fpcar_; }
    // Lazy floating-point state: the core reserves the FP area at entry and fills it later.
    void setFpccr(std::uint32_t value) { fpccr_ = value; }
    void setFpcar(std::uint32_t address) { fpcar_ = address & FPCAR_ADDRESS_MASK; }
    std::uint32_t fpdscr() const { return fpdscr_; }

    std::uint32_t cfsr() const { return cfsr_; }
    std::uint32_t hfsr() const { return hfsr_; }
    std::uint32_t dfsr() const { return dfsr_; }
    std::uint32_t mmfar() const { return mmfar_; }
    std::uint32_t bfar() const { return bfar_; }
    // Status of a fault the core raised: CFSR, HFSR and DFSR bits are added; MMFAR or BFAR are
    // written (with MMARVALID or BFARVALID) when an address is given.
    struct FaultRecord {
        std::uint32_t cfsr = 0;
        std::uint32_t hfsr = 0;
        std::uint32_t dfsr = 0;
        std::optional<std::uint32_t> memAddress;
        std::optional<std::uint32_t> busAddress;
    };
    void recordFault(const FaultRecord& record);

private:
    std::uint32_t readRegister(std::uint32_t address);
    // What a read of `address` returns, with no side effect; nullopt where there is no register.
    std::optional<std::uint32_t> registerValue(std::uint32_t address) const;
    void writeRegister(std::uint32_t address, std::uint32_t value, std::uint32_t lanes);
    std::uint32_t icsr() const;
    std::uint32_t shcsr() const;
    void writeIcsr(std::uint32_t value);
    void writeShcsr(std::uint32_t value);
    void writeAircr(std::uint32_t value);
    // The word of four priority bytes at `first` (exception number of its lowest byte).
    std::uint32_t priorityWord(unsigned first) const;
    void writePriorityWord(unsigned first, std::uint32_t value, std::uint32_t lanes);
    // One bit per interrupt line, 32 lines a word, from the exception state.
    std::uint32_t lineBits(const ExceptionSet<kExceptions>& state, unsigned word) const;
    bool irqEnabled(unsigned irq) const { return (enabled_[irq / 32] >> (irq % 32)) & 1u; }
    void mpuWrite(std::uint32_t address, std::uint32_t value);
    void setDemcr(std::uint32_t value);

    SysTick systick_;
    Subscription systickInterrupt_;
    ExceptionSet<kExceptions> pending_;
    ExceptionSet<kExceptions> active_;
    std::array<std::uint8_t, kExceptions> priority_{};  // configurable ones, implemented bits only
    std::array<std::uint32_t, NVIC_IRQ_WORDS> enabled_{};
    std::bitset<NVIC_IRQ_LINES> lines_;
    std::uint32_t actlr_ = 0;
    std::uint32_t vtor_ = 0;
    std::uint32_t prigroup_ = 0;
    std::uint32_t scr_ = 0;
    std::uint32_t ccr_ = CCR_RESET;
    std::uint32_t shcsrEnables_ = 0;
    std::uint32_t cfsr_ = 0;
    std::uint32_t hfsr_ = 0;
    std::uint32_t dfsr_ = 0;
    std::uint32_t mmfar_ = 0;
    std::uint32_t bfar_ = 0;
    std::uint32_t afsr_ = 0;
    std::uint32_t cpacr_ = 0;
    std::uint32_t mpuCtrl_ = 0;
    std::uint32_t mpuRnr_ = 0;
    std::array<std::uint32_t, 8> mpuRbar_{};
    std::array<std::uint32_t, 8> mpuRasr_{};
    std::uint32_t dcrdr_ = 0;
    std::uint32_t demcr_ = 0;
    std::uint32_t fpccr_ = FPCCR_RESET;
    std::uint32_t fpcar_ = 0;
    std::uint32_t fpdscr_ = 0;
    std::function<unsigned()> activeSource_;
    std::function<bool()> privilegeSource_;
};

}  // namespace sim
