#include "platform/clock_tree.h"

#include "board/regs/sysctl.h"

namespace {

constexpr std::uint32_t kPiosc = 16'000'000;  // precision internal oscillator
constexpr std::uint32_t kLfiosc = 30'000;     // low-frequency internal oscillator (nominal)
constexpr std::uint32_t kHibernationOsc = 32'768;
constexpr std::uint32_t kPllOutput = 400'000'000;

constexpr std::uint32_t field(std::uint32_t value, std::uint32_t mask, std::uint32_t shift) {
    return (value & mask) >> shift;
}

// Oscillator source numbers shared by RCC OSCSRC and RCC2 OSCSRC2 (7 exists in RCC2 only).
std::uint32_t oscillatorHz(std::uint32_t source, std::uint32_t rcc) {
    switch (source) {
    case 0: return RCC_XTAL_HZ[field(rcc, RCC_XTAL_MASK, RCC_XTAL_SHIFT)];
    case 1: return kPiosc;
    case 2: return kPiosc / 4;
    case 3: return kLfiosc;
    case 7: return kHibernationOsc;
    default: return 0;
    }
}

}  // namespace

std::uint32_t systemClockHz(std::uint32_t rcc, std::uint32_t rcc2) {
    const bool useRcc2 = (rcc2 & RCC2_USERCC2) != 0;
    const std::uint32_t source =
        useRcc2 ? field(rcc2, RCC2_OSCSRC2_MASK, RCC2_OSCSRC2_SHIFT) : field(rcc, RCC_OSCSRC_MASK, RCC_OSCSRC_SHIFT);
    const bool bypass = (useRcc2 ? rcc2 & RCC2_BYPASS2 : rcc & RCC_BYPASS) != 0;
    const bool div400 = useRcc2 && (rcc2 & RCC2_DIV400) != 0;

    // SYSDIV2 with DIV400 gains SYSDIV2LSB as its lowest bit and divides the full PLL output.
    std::uint32_t divisor =
        useRcc2 ? field(rcc2, RCC2_SYSDIV2_MASK, RCC2_SYSDIV2_SHIFT) : field(rcc, RCC_SYSDIV_MASK, RCC_SYSDIV_SHIFT);
    if (div400) divisor = divisor << 1 | ((rcc2 & RCC2_SYSDIV2LSB) != 0);
    divisor += 1;

    if (bypass) {
        const std::uint32_t hz = oscillatorHz(source, rcc);
        return (rcc & RCC_USESYSDIV) != 0 ? hz / divisor : hz;
    }
    return (div400 ? kPllOutput : kPllOutput / 2) / divisor;
}
