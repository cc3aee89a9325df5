#pragma once
// The core's system control space (0xE000E000, 4 KB): SysTick, the NVIC's enable, pending and
// priority registers, the system control block, CPACR and the floating-point context registers.
// It holds the pending state of the system exceptions (SysTick, PendSV) and the fault status
// registers; the emulator core takes the exceptions and reports faults back here. No peripheral
// model raises an interrupt line, so the NVIC registers only hold what the firmware writes.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "board/regs/scb.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/peripherals/systick/systick.h"
#include "sim/time/clock.h"

namespace sim {

class SystemControlSpace : public RegisterBlock {
public:
    explicit SystemControlSpace(Clock& clock);

    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;

    SysTick& systick() { return systick_; }

    // Highest-priority pending system exception (PendSV before SysTick at equal priority), 0 if none.
    unsigned pendingException() const;
    void setPending(unsigned exception);
    void clearPending(unsigned exception);
    // Emitted with the exception number whenever an exception becomes pending.
    Signal<unsigned> pendingRaised;
    // Supplies ICSR VECTACTIVE (the core's IPSR); none: 0.
    void activeExceptionFrom(std::function<unsigned()> source) { activeSource_ = std::move(source); }

    std::uint32_t cpacr() const { return cpacr_; }
    // The FPU may be used: CP10 and CP11 both grant access (privileged or full).
    bool fpuEnabled() const;
    // Emitted with the new value whenever CPACR changes.
    Signal<std::uint32_t> cpacrChanged;

    std::uint32_t vtor() const { return vtor_; }
    std::uint32_t ccr() const { return ccr_; }
    std::uint32_t fpccr() const { return fpccr_; }

    // A fault escalated to HardFault: CFSR gets cfsrBits, HFSR FORCED; BFAR when given.
    void recordFault(std::uint32_t cfsrBits, std::optional<std::uint32_t> busAddress = std::nullopt);

private:
    // Index of the NVIC register word at address in the bank starting at base, if it is one.
    static std::optional<unsigned> bankIndex(std::uint32_t address, std::uint32_t base, unsigned words);
    std::uint32_t icsr() const;

    SysTick systick_;
    std::array<std::uint32_t, NVIC_IRQ_WORDS> enabled_{};
    std::array<std::uint32_t, NVIC_IRQ_WORDS> irqPending_{};
    std::array<std::uint32_t, NVIC_PRI_WORDS> irqPriority_{};
    std::uint32_t pending_ = 0;  // bit n: system exception n pending
    std::uint32_t vtor_ = 0;
    std::uint32_t prigroup_ = 0;
    std::uint32_t scr_ = 0;
    std::uint32_t ccr_ = CCR_RESET;
    std::array<std::uint32_t, 3> shpr_{};
    std::uint32_t shcsr_ = 0;
    std::uint32_t cfsr_ = 0;
    std::uint32_t hfsr_ = 0;
    std::uint32_t mmfar_ = 0;
    std::uint32_t bfar_ = 0;
    std::uint32_t cpacr_ = 0;
    std::uint32_t fpccr_ = FPCCR_RESET;
    std::uint32_t fpcar_ = 0;
    std::uint32_t fpdscr_ = 0;
    std::function<unsigned()> activeSource_;
};

}  // namespace sim
