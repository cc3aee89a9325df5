// The system clock worked out from RCC and RCC2 as the clock tree selects it.
#include <gtest/gtest.h>

#include "board/regs/sysctl.h"
#include "platform/clock_tree.h"

namespace {

// Builds an RCC value from plain field values. They are shifted without masking, so each must fit
// its field. sysdiv is the raw field, one less than the divisor: 3 divides by 4.
constexpr std::uint32_t rccWith(std::uint32_t oscsrc, std::uint32_t xtal, bool bypass, bool usesysdiv,
                                std::uint32_t sysdiv) {
    return oscsrc << RCC_OSCSRC_SHIFT | xtal << RCC_XTAL_SHIFT | (bypass ? RCC_BYPASS : 0) |
           (usesysdiv ? RCC_USESYSDIV : 0) | sysdiv << RCC_SYSDIV_SHIFT;
}

// USERCC2 is set in every value built here, so the RCC2 fields take over from those in RCC. There
// is no usesysdiv parameter because that bit is still taken from RCC.
constexpr std::uint32_t rcc2With(std::uint32_t oscsrc2, bool bypass2, bool div400, std::uint32_t sysdiv2, bool lsb) {
    return RCC2_USERCC2 | oscsrc2 << RCC2_OSCSRC2_SHIFT | (bypass2 ? RCC2_BYPASS2 : 0) | (div400 ? RCC2_DIV400 : 0) |
           sysdiv2 << RCC2_SYSDIV2_SHIFT | (lsb ? RCC2_SYSDIV2LSB : 0);
}

constexpr std::uint32_t kXtal16MHz = 0x15;
constexpr std::uint32_t kXtalReserved = 0x02;

// The PLL rows start from 200 MHz: SYSDIV 4 gives 200 / 5 = 40 MHz, and 200 / 3 is cut to
// 66'666'666. DIV400 starts from 400 MHz and adds SYSDIV2LSB as the lowest divider bit: SYSDIV2 2
// gives 400 / 5 = 80 MHz without it and 400 / 6 with it. The same bit rule applies to PIOSC: 16 /
// (2 x 1 + 1 + 1) = 4 MHz. A reserved source or crystal yields 0, not a guessed frequency.
TEST(ClockTree, SystemClockForEachPathOfTheTree) {
    const struct {
        const char* name;
        std::uint32_t rcc;
        std::uint32_t rcc2;
        std::uint32_t hz;
    } cases[] = {
        {"reset", RCC_RESET, RCC2_RESET, 16'000'000},
        {"main oscillator, 16 MHz crystal", rccWith(0, kXtal16MHz, true, false, 0), RCC2_RESET, 16'000'000},
        {"main oscillator, reserved crystal value", rccWith(0, kXtalReserved, true, false, 0), RCC2_RESET, 0},
        {"PIOSC / 4", rccWith(2, kXtal16MHz, true, false, 0), RCC2_RESET, 4'000'000},
        {"low-frequency oscillator", rccWith(3, kXtal16MHz, true, false, 0), RCC2_RESET, 30'000},
        {"PIOSC through the divider", rccWith(1, kXtal16MHz, true, true, 3), RCC2_RESET, 4'000'000},
        {"divider field ignored without USESYSDIV", rccWith(1, kXtal16MHz, true, false, 3), RCC2_RESET, 16'000'000},
        {"PLL, SYSDIV 4", rccWith(0, kXtal16MHz, false, true, 4), RCC2_RESET, 40'000'000},
        {"PLL, SYSDIV 2", rccWith(0, kXtal16MHz, false, true, 2), RCC2_RESET, 66'666'666},
        {"RCC2 rules: PIOSC bypassed", RCC_RESET, rcc2With(1, true, false, 0, false), 16'000'000},
        {"RCC2 32.768 kHz", RCC_RESET, rcc2With(7, true, false, 0, false), 32'768},
        {"RCC2 PLL, SYSDIV2 4", RCC_RESET, rcc2With(0, false, false, 4, false), 40'000'000},
        {"RCC2 PLL with DIV400, 80 MHz", RCC_RESET, rcc2With(0, false, true, 2, false), 80'000'000},
        {"RCC2 PLL with DIV400 and SYSDIV2LSB", RCC_RESET, rcc2With(0, false, true, 2, true), 66'666'666},
        {"RCC2 reserved source", RCC_RESET, rcc2With(5, true, false, 0, false), 0},
        {"RCC2 PIOSC through the divider, USESYSDIV from RCC", rccWith(1, kXtal16MHz, true, true, 0),
         rcc2With(1, true, false, 7, false), 2'000'000},
        {"RCC2 PIOSC bypassed, DIV400 divider with SYSDIV2LSB", rccWith(1, kXtal16MHz, true, true, 0),
         rcc2With(1, true, true, 1, true), 4'000'000},
    };
    for (const auto& c : cases) EXPECT_EQ(systemClockHz(c.rcc, c.rcc2), c.hz) << c.name;
}

}  // namespace
