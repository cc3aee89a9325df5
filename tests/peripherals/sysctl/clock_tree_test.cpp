// System Control's clock tree: the rate and source each configuration of RCC and RCC2 gives, the
// main oscillator's power-up and the PLL's lock with their status and interrupt bits, and the
// listeners of the system clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/sysctl.h"
#include "sim/peripherals/sysctl/sysctl.h"

namespace sim {
namespace {

// The board's crystal stays 16 MHz in these tests, so a PLL told it is 8 MHz runs at twice its
// nominal rate: with SYSDIV 9 the 200 MHz after the fixed halving becomes 400 MHz, and 400 / 10
// gives the 40 MHz the table expects.
constexpr std::uint32_t kXtal8MHz = 0x0Eu << RCC_XTAL_SHIFT;
// With this value the PLL never locks, and the selected oscillator keeps running through the
// divider instead: 16 MHz / 5 = 3.2 MHz for SYSDIV 4.
constexpr std::uint32_t kXtalReserved = 0x02u << RCC_XTAL_SHIFT;
// RCC with the main oscillator enabled and the PLL bypassed and off, as firmware starts from.
constexpr std::uint32_t kRccBase = RCC_XTAL_16MHZ | RCC_BYPASS | RCC_PWRDN;

// The field holds the divisor less one, so sysdiv(3) divides by 4. Nothing is masked here: a value
// wider than the field would spill into the bits above it.
constexpr std::uint32_t sysdiv(std::uint32_t n) { return n << RCC_SYSDIV_SHIFT; }
constexpr std::uint32_t oscsrc2(std::uint32_t n) { return n << RCC2_OSCSRC2_SHIFT; }
// Without DIV400 the divisor is n + 1, applied to 200 MHz. With DIV400 it is 2n + 1, or 2n + 2
// when SYSDIV2LSB is set, applied to 400 MHz: sysdiv2(2) gives 400 / 5 = 80 MHz, or 400 / 6 =
// 66.67 MHz.
constexpr std::uint32_t sysdiv2(std::uint32_t n) { return n << RCC2_SYSDIV2_SHIFT; }
// RCC2 in use with the PLL powered, RCC2's own USB PLL off.
constexpr std::uint32_t kRcc2Base = RCC2_USERCC2 | RCC2_USBPWRDN;

// Members are built in declaration order, and each of them takes a reference to those above it, so
// clock must stay before clocks, and both before sysctl.
class ClockTreeTest : public ::testing::Test {
protected:
    std::uint32_t read(std::uint32_t offset) { return sysctl.read(offset); }
    void write(std::uint32_t offset, std::uint32_t value) { sysctl.write(offset, value); }

    Clock clock;
    ChipClocks clocks{clock};
    // An alias of the signal the other blocks are given, so a test can compare it with what the
    // model itself reports and listen for its changes.
    ClockSignal& systemClock = clocks.system;
    SysCtl sysctl{clock, clocks};
};

// Each case starts from reset, writes both registers, waits for everything to settle and then
// checks the same facts through the model's own result, the distributed signal and the status
// registers.
TEST_F(ClockTreeTest, EachConfigurationGivesItsRateAndSource) {
    const struct {
        const char* name;
        std::uint32_t rcc, rcc2;
        // Rounded down to whole hertz, as integer division leaves it: 200 MHz / 3 is expected as
        // 66,666,666.
        std::uint64_t hz;
        // What actually drives the system clock: the PLL only once it has locked and is not
        // bypassed, otherwise the oscillator, and "none" when that oscillator is disabled or
        // reserved.
        const char* source;
        // The oscillator selected, which is reported even when the PLL drives the clock or when
        // the oscillator is off: the disabled main oscillator gives source "none" but oscillator
        // "MOSC".
        const char* oscillator;
        // The whole division applied to the source, and 1 when the divider is not in use. For the
        // PLL it counts from 200 MHz, or from 400 MHz with DIV400, so SYSDIV 4 shows 5 for 200 / 5
        // = 40 MHz.
        std::uint32_t divisor;
        // Tells whether the PLL has locked, not whether it is used: the bypassed case runs from
        // the main oscillator and still expects a lock.
        bool locked;
    } cases[] = {
        {"reset", RCC_RESET, RCC2_RESET, 16'000'000, "PIOSC", "PIOSC", 1, false},
        {"main oscillator", kRccBase | RCC_OSCSRC_MOSC, RCC2_RESET, 16'000'000, "MOSC", "MOSC", 1, false},
        {"main oscillator, XTAL naming another crystal", (kRccBase & ~RCC_XTAL_MASK) | kXtal8MHz, RCC2_RESET,
         16'000'000, "MOSC", "MOSC", 1, false},
        {"main oscillator selected but disabled", kRccBase | RCC_MOSCDIS, RCC2_RESET, 0, "none", "MOSC", 1, false},
        {"PIOSC / 4", kRccBase | RCC_OSCSRC_PIOSC4, RCC2_RESET, 4'000'000, "PIOSC/4", "PIOSC/4", 1, false},
        {"low-frequency oscillator", kRccBase | RCC_OSCSRC_LFIOSC, RCC2_RESET, 30'000, "LFIOSC", "LFIOSC", 1, false},
        {"PIOSC through the divider", kRccBase | RCC_OSCSRC_PIOSC | RCC_USESYSDIV | sysdiv(3), RCC2_RESET, 4'000'000,
         "PIOSC", "PIOSC", 4, false},
        {"the divider unused without USESYSDIV", kRccBase | RCC_OSCSRC_PIOSC | sysdiv(3), RCC2_RESET, 16'000'000,
         "PIOSC", "PIOSC", 1, false},
        {"PLL from the main oscillator, SYSDIV 4", RCC_XTAL_16MHZ | RCC_USESYSDIV | sysdiv(4), RCC2_RESET, 40'000'000,
         "PLL", "MOSC", 5, true},
        {"PLL from PIOSC, SYSDIV 2", RCC_XTAL_16MHZ | RCC_OSCSRC_PIOSC | RCC_USESYSDIV | sysdiv(2), RCC2_RESET,
         66'666'666, "PLL", "PIOSC", 3, true},
        {"PLL without USESYSDIV still divides", RCC_XTAL_16MHZ | sysdiv(4), RCC2_RESET, 40'000'000, "PLL", "MOSC", 5,
         true},
        {"PLL bypassed", RCC_XTAL_16MHZ | RCC_BYPASS | sysdiv(4), RCC2_RESET, 16'000'000, "MOSC", "MOSC", 1, true},
        {"PLL, XTAL naming an 8 MHz crystal: twice as fast", kXtal8MHz | RCC_USESYSDIV | sysdiv(9), RCC2_RESET,
         40'000'000, "PLL", "MOSC", 10, true},
        {"PLL, reserved XTAL: no lock, the oscillator runs", kXtalReserved | RCC_USESYSDIV | sysdiv(4), RCC2_RESET,
         3'200'000, "MOSC", "MOSC", 5, false},
        {"PLL powered down, not bypassed: the oscillator runs", RCC_XTAL_16MHZ | RCC_PWRDN, RCC2_RESET, 16'000'000,
         "MOSC", "MOSC", 1, false},
        {"RCC2 rules: PLL with DIV400, 80 MHz", kRccBase, kRcc2Base | RCC2_DIV400 | sysdiv2(2), 80'000'000, "PLL",
         "MOSC", 5, true},
        {"RCC2: DIV400 and SYSDIV2LSB", kRccBase, kRcc2Base | RCC2_DIV400 | sysdiv2(2) | RCC2_SYSDIV2LSB, 66'666'666,
         "PLL", "MOSC", 6, true},
        {"RCC2: SYSDIV2LSB unused without DIV400", kRccBase, kRcc2Base | sysdiv2(4) | RCC2_SYSDIV2LSB, 40'000'000,
         "PLL", "MOSC", 5, true},
        {"RCC2: 400 MHz / 3.5", kRccBase, kRcc2Base | RCC2_DIV400 | sysdiv2(3), 57'142'857, "PLL", "MOSC", 7, true},
        {"RCC2: above the 80 MHz maximum", kRccBase, kRcc2Base | RCC2_DIV400 | sysdiv2(0) | RCC2_SYSDIV2LSB,
         200'000'000, "PLL", "MOSC", 2, true},
        {"RCC2 overrides RCC's PLL", RCC_XTAL_16MHZ | RCC_USESYSDIV | sysdiv(4),
         kRcc2Base | RCC2_BYPASS2 | RCC2_PWRDN2 | oscsrc2(1), 16'000'000, "PIOSC", "PIOSC", 1, false},
        {"RCC2 ignored without USERCC2", RCC_XTAL_16MHZ | RCC_USESYSDIV | sysdiv(4),
         (kRcc2Base & ~RCC2_USERCC2) | RCC2_BYPASS2 | oscsrc2(1), 40'000'000, "PLL", "MOSC", 5, true},
        {"RCC2: the divider with the oscillator takes USESYSDIV from RCC", kRccBase | RCC_USESYSDIV,
         kRcc2Base | RCC2_BYPASS2 | RCC2_PWRDN2 | oscsrc2(1) | sysdiv2(7), 2'000'000, "PIOSC", "PIOSC", 8, false},
        {"RCC2: 32.768 kHz", kRccBase, kRcc2Base | RCC2_BYPASS2 | RCC2_PWRDN2 | oscsrc2(7), 32'768, "32.768 kHz",
         "32.768 kHz", 1, false},
        {"RCC2: reserved source", kRccBase, kRcc2Base | RCC2_BYPASS2 | RCC2_PWRDN2 | oscsrc2(5), 0, "none", "none", 1,
         false},
        {"RCC2: PLL from PIOSC / 4 never locks", kRccBase, kRcc2Base | oscsrc2(2) | RCC2_DIV400 | sysdiv2(2), 4'000'000,
         "PIOSC/4", "PIOSC/4", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulated time runs on from case to case, so only this reset separates them. It must
        // also clear the latched lock status, or an unlocked case following a locked one would
        // fail below.
        sysctl.reset();
        // No time passes between the two writes, so a PLL that RCC alone would power up cannot
        // lock before RCC2 turns it off, as the case where RCC2 overrides RCC needs.
        write(RCC, c.rcc);
        write(RCC2, c.rcc2);
        clock.advanceBy(milliseconds(5));  // the main oscillator powered up, the PLL locked
        const SystemClock& s = sysctl.systemClock();
        EXPECT_EQ(s.hz, c.hz);
        EXPECT_EQ(clockSourceName(s.source), c.source);
        EXPECT_EQ(clockSourceName(s.oscillator), c.oscillator);
        EXPECT_EQ(s.divisor, c.divisor);
        // The limit itself is allowed: 80 MHz is not above the maximum, and only the 200 MHz case
        // is.
        EXPECT_EQ(s.aboveMaximum(), c.hz > 80'000'000);
        EXPECT_EQ(systemClock.hz(), c.hz) << "what the blocks are given";
        EXPECT_EQ(read(PLLSTAT), c.locked ? PLLSTAT_LOCK : 0u);
        // Masked to the PLL's bit because the main oscillator's power-up sets its own status bit
        // in the cases that enable it.
        EXPECT_EQ((read(RIS) & SYSCTL_INT_PLLL) != 0, c.locked);
    }
}

TEST_F(ClockTreeTest, TheMainOscillatorPowersUpAfterItsStartUpTime) {
    // Only the disable bit differs from reset, so the PLL stays off and RIS can be compared whole
    // further down.
    write(RCC, RCC_RESET & ~RCC_MOSCDIS);
    // One picosecond short of the start-up time, the step that follows then pins the exact instant
    // of the change.
    clock.advanceBy(SysCtl::kMoscStartup - picoseconds(1));
    EXPECT_FALSE(sysctl.moscRunning());
    EXPECT_EQ(read(RIS) & SYSCTL_INT_MOSCPUP, 0u);
    clock.advanceBy(picoseconds(1));
    EXPECT_TRUE(sysctl.moscRunning());
    EXPECT_EQ(read(RIS), SYSCTL_INT_MOSCPUP);
    write(RCC, RCC_RESET);  // disabled again
    EXPECT_FALSE(sysctl.moscRunning());
    EXPECT_EQ(read(RIS), SYSCTL_INT_MOSCPUP) << "the status stays until it is cleared";
    // The clear works although IMC still masks this interrupt: MISC writes act on the raw status.
    write(MISC, SYSCTL_INT_MOSCPUP);
    EXPECT_EQ(read(RIS), 0u);
}

TEST_F(ClockTreeTest, ThePllLocks512ReferenceClocksAfterPowerUpAndAfterEachChangeOfItsInput) {
    // Reference clocks of 16 MHz, whatever the system clock runs at meanwhile (3.2 MHz here).
    const Time lockTime = kResetCycle * 512;
    // PIOSC as the reference keeps the main oscillator's start-up out of the timing. The system
    // clock is 16 MHz / 5 = 3.2 MHz, so a model counting 512 system clocks would need 160 us
    // instead of the expected 32 us.
    const std::uint32_t pll = RCC_XTAL_16MHZ | RCC_OSCSRC_PIOSC | RCC_BYPASS | RCC_USESYSDIV | sysdiv(4);
    write(RCC, pll);
    clock.advanceBy(lockTime - picoseconds(1));
    EXPECT_EQ(read(PLLSTAT), 0u);
    EXPECT_EQ(read(RIS), 0u);
    clock.advanceBy(picoseconds(1));
    EXPECT_EQ(read(PLLSTAT), PLLSTAT_LOCK);
    EXPECT_EQ(read(RIS), SYSCTL_INT_PLLL);
    write(MISC, SYSCTL_INT_PLLL);
    EXPECT_EQ(read(RIS), 0u);

    const struct {
        const char* change;
        // The whole RCC value written for a moment before going back to pll. Bits are combined
        // with or, so the divider case turns SYSDIV 4 into 13 (4 | 9), which still differs from
        // the starting value.
        std::uint32_t rcc;
        bool relocks;
    } changes[] = {
        {"the divider", pll | sysdiv(9), false},
        {"BYPASS", pll & ~RCC_BYPASS, false},
        {"the crystal XTAL names", (pll & ~RCC_XTAL_MASK) | kXtal8MHz, true},
        {"the reference: PIOSC to the main oscillator", (pll & ~RCC_OSCSRC_MASK) | RCC_OSCSRC_MOSC, true},
        {"the PLL powered down and up", pll | RCC_PWRDN, true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        write(RCC, pll);
        clock.advanceBy(milliseconds(2));
        // Fatal on purpose: without a lock to begin with, the checks on losing it would mean
        // nothing.
        ASSERT_EQ(read(PLLSTAT), PLLSTAT_LOCK);
        // Clears the latched status, so that the bit seen at the end of the case can only come
        // from a new lock.
        write(MISC, SYSCTL_INT_PLLL);
        // The change and its return happen at the same instant. A model that looked at the input
        // only when time advances would miss the change and keep its lock.
        write(RCC, c.rcc);
        write(RCC, pll);
        EXPECT_EQ(read(PLLSTAT), c.relocks ? 0u : PLLSTAT_LOCK);
        clock.advanceBy(lockTime);
        EXPECT_EQ(read(PLLSTAT), PLLSTAT_LOCK);
        EXPECT_EQ(read(RIS) & SYSCTL_INT_PLLL, c.relocks ? SYSCTL_INT_PLLL : 0u);
    }
}

TEST_F(ClockTreeTest, ItsInterruptFollowsTheMaskedStatus) {
    std::vector<bool> line;
    const Subscription watching = sysctl.interruptChanged.subscribe([&](bool high) { line.push_back(high); });
    // Powers up the PLL and the main oscillator together, so two status bits are pending while IMC
    // is still 0.
    write(RCC, (RCC_RESET & ~RCC_PWRDN & ~RCC_MOSCDIS));
    clock.advanceBy(milliseconds(2));
    EXPECT_EQ(read(RIS), SYSCTL_INT_PLLL | SYSCTL_INT_MOSCPUP);
    EXPECT_EQ(read(MISC), 0u) << "both masked";
    EXPECT_TRUE(line.empty());
    // Unmasking a status that is already pending raises the line at once, with no new event
    // needed.
    write(IMC, SYSCTL_INT_PLLL);
    EXPECT_EQ(read(MISC), SYSCTL_INT_PLLL);
    write(MISC, SYSCTL_INT_MOSCPUP);  // clears the other, masked one
    EXPECT_EQ(read(RIS), SYSCTL_INT_PLLL);
    write(MISC, SYSCTL_INT_PLLL);
    EXPECT_EQ(read(MISC), 0u);
    // One rise and one fall: clearing the masked oscillator status in between must not notify the
    // listener.
    EXPECT_EQ(line, (std::vector<bool>{true, false}));
}

TEST_F(ClockTreeTest, ListenersHearTheSystemClockWhenItChangesAndAtReset) {
    std::vector<std::uint64_t> heard;
    const Subscription listening = systemClock.changed.subscribe([&](std::uint64_t hz) { heard.push_back(hz); });
    // The datasheet's sequence: bypass, the crystal, power the PLL up with its divider, wait for
    // the lock, use it.
    write(RCC2, kRcc2Base | RCC2_BYPASS2 | RCC2_PWRDN2 | oscsrc2(1));
    write(RCC, (RCC_RESET & ~RCC_XTAL_MASK) | RCC_XTAL_16MHZ);
    // Powers the PLL and sets its divider while still bypassed. RCC has no USESYSDIV yet, so the
    // divider does not act and the rate stays 16 MHz.
    write(RCC2, kRcc2Base | RCC2_BYPASS2 | oscsrc2(1) | RCC2_DIV400 | sysdiv2(2));
    EXPECT_TRUE(heard.empty()) << "bypassed, undivided: still 16 MHz";
    // USESYSDIV puts RCC2's divider to work on the oscillator. DIV400 with SYSDIV2 of 2 divides by
    // 5 here too, so listeners hear 16 MHz / 5 = 3.2 MHz.
    write(RCC, (RCC_RESET & ~RCC_XTAL_MASK) | RCC_XTAL_16MHZ | RCC_USESYSDIV);
    clock.advanceBy(milliseconds(1));
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{3'200'000})) << "bypassed through the divider until the lock";
    // Dropping BYPASS2 after the lock switches straight to 400 MHz / 5 = 80 MHz.
    write(RCC2, kRcc2Base | oscsrc2(1) | RCC2_DIV400 | sysdiv2(2));
    EXPECT_EQ(heard.back(), 80'000'000u);
    sysctl.reset();
    EXPECT_EQ(heard.back(), 16'000'000u);
    // Exactly 3.2, 80 and 16 MHz: the lock itself, while bypassed, and writes that leave the rate
    // alone must stay silent.
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
}  // namespace sim
