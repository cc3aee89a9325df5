// GPIO port model: data masking, commit protection, what it drives onto its pins, what its pins
// read, the page image and the listeners.
#include "sim/peripherals/gpio/gpio_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/regs/gpio.h"

namespace sim {
namespace {

// Exercises a GpioPort through register writes and simulated pin inputs, then checks its drives,
// pin levels, data image and notifications. The fixture subscribes to the drive changes of the
// ports it makes and feeds the resulting level back as the pin's input, so levels() shows what a
// write did at the pins. Table-driven tests take a fresh port for every case, which keeps one
// case's configuration out of the next. All ports of a test share one clock, which advances only
// in the test that checks timestamps. A protected pin must be unlocked and committed before its
// configuration writes count.
class GpioPortTest : public ::testing::Test {
protected:
    // A port whose pins are each alone on a net: a pin reads what the port drives or pulls it to.
    GpioPort& port(char letter) {
        // Held by pointer so that the returned reference, and the one captured by the subscription
        // below, stay valid when the vector grows.
        ports.emplace_back(std::make_unique<GpioPort>(letter, clock));
        GpioPort& p = *ports.back();
        // The callback's argument is a mask of the pins whose drive changed, and only those inputs
        // are refreshed. A pin the port does not drive therefore keeps the level a test gave it
        // through setInput(). Low, PullDown and None all read back as low here.
        loopbacks.push_back(p.drivesChanged.subscribe([&p](std::uint8_t pins) {
            for (unsigned pin = 0; pin < GpioPort::kPins; ++pin)
                if (pins & GPIO_PIN(pin))
                    p.setInput(pin, p.pinDrive(pin) == Drive::High || p.pinDrive(pin) == Drive::PullUp);
        }));
        return p;
    }
    // All eight pins digital outputs.
    GpioPort& outputs(char letter = 'E') {
        // Port E is the default because its reset commit value is 0xFF, so the GPIODEN write
        // reaches all eight pins. On Port F, for example, PF0 would stay non-digital until
        // committed.
        GpioPort& p = port(letter);
        p.write(GPIODIR, 0xFF);
        p.write(GPIODEN, 0xFF);
        return p;
    }

    // Declaration order matters: the ports are built on the clock, and the subscriptions refer to
    // the ports. Destruction runs the other way, so the loopbacks go first and the clock last.
    Clock clock;
    std::vector<std::unique_ptr<GpioPort>> ports;
    std::vector<Subscription> loopbacks;
};

// One write to a port with eight outputs; the last field is the levels() expected afterwards.
struct MaskedWrite {
    std::uint8_t before;   // data already driven on all eight pins
    std::uint32_t offset;  // GPIODATA alias written
    std::uint32_t value;
    std::uint8_t after;
};

TEST_F(GpioPortTest, DataWriteChangesOnlyThePinsTheAddressSelects) {
    // The mask is the offset divided by 4, and the result is (before & ~mask) | (value & mask).
    // Offset 0x098 gives mask 0x26, so writing 0x00 over 0xFF leaves 0xFF & ~0x26 = 0xD9. In the
    // last row 0xF0 keeps its high nibble and takes 0x0A in the low one, giving 0xFA.
    const MaskedWrite cases[] = {
        {0x00, GPIODATA_ALL, 0xA5, 0xA5},
        {0xFF, GPIODATA_ALL, 0x00, 0x00},
        {0x00, 0x098, 0xEB, 0x22},  // mask 0x26: bits 5, 2 and 1 take the value's 1, 0 and 1
        {0xFF, 0x098, 0x00, 0xD9},
        {0x5A, GPIODATA, 0xFF, 0x5A},  // mask 0: nothing changes
        {0x00, GPIODATA_MASKED(0x01), 0xFF, 0x01},
        {0x00, GPIODATA_MASKED(0x80), 0xFF, 0x80},
        {0xF0, GPIODATA_MASKED(0x0F), 0x0A, 0xFA},
    };
    for (const MaskedWrite& c : cases) {
        GpioPort& p = outputs();
        // The all-pins alias sets the starting value whatever the port held, so the masked write
        // below is the only thing under test.
        p.write(GPIODATA_ALL, c.before);
        p.write(c.offset, c.value);
        EXPECT_EQ(p.levels(), c.after) << "offset 0x" << std::hex << c.offset << " value 0x" << c.value;
    }
}

TEST_F(GpioPortTest, DataReadReturnsZeroForMaskedOutPins) {
    GpioPort& p = outputs();
    p.write(GPIODATA_ALL, 0xA5);
    // Covers all 256 aliases, including mask 0, which reads as zero.
    for (std::uint32_t mask = 0; mask <= 0xFF; ++mask) {
        EXPECT_EQ(p.read(GPIODATA_MASKED(mask)), 0xA5u & mask) << "mask 0x" << std::hex << mask;
        // The image is indexed in words and an alias lies at four times its mask, so the word
        // index is the mask itself.
        EXPECT_EQ(p.readImage()[mask], 0xA5u & mask) << "image word of mask 0x" << std::hex << mask;
    }
}

TEST_F(GpioPortTest, ValueWrittenToInputPinsIsStoredButNotDriven) {
    GpioPort& p = port('E');
    p.write(GPIODEN, 0xFF);
    p.write(GPIODIR, 0x0F);
    p.write(GPIODATA_ALL, 0xFF);
    // PE4-PE7 are inputs with nothing driving them, so they read low although their data bits are
    // set.
    EXPECT_EQ(p.levels(), 0x0F);
    EXPECT_EQ(p.data(), 0xFF);
    p.write(GPIODIR, 0xFF);  // the stored bits appear once the pins become outputs
    EXPECT_EQ(p.levels(), 0xFF);
}

// A clear bit marks a protected pin: PC0-PC3, PD7 and PF0. GPIOLOCK reading 1 means locked, the
// state out of reset.
TEST_F(GpioPortTest, CommitRegisterResetValuePerPort) {
    const struct {
        char letter;
        std::uint32_t cr;
    } cases[] = {{'A', 0xFF}, {'B', 0xFF}, {'C', 0xF0}, {'D', 0x7F}, {'E', 0xFF}, {'F', 0xFE}};
    for (const auto& c : cases) {
        GpioPort& p = port(c.letter);
        EXPECT_EQ(p.read(GPIOCR), c.cr) << "Port " << c.letter;
        EXPECT_EQ(p.read(GPIOLOCK), 1u) << "Port " << c.letter;
    }
}

TEST_F(GpioPortTest, ProtectedPinIgnoresConfigurationUntilCommitted) {
    // Writes of all ones, then all zeros, to the commit-protected registers of Ports C, D and F
    // change only the committed pins; the others keep their reset values.
    const std::uint32_t registers[] = {GPIOAFSEL, GPIOPUR, GPIOPDR, GPIODEN};
    // The ports are never unlocked here, so the committed pins are those of the reset value of
    // GPIOCR. Port A, with no protected pin, shows that the whole byte is writable there.
    const struct {
        char letter;
        std::uint32_t committed;
    } cases[] = {{'C', 0xF0}, {'D', 0x7F}, {'F', 0xFE}, {'A', 0xFF}};
    for (const auto& c : cases)
        for (std::uint32_t reg : registers) {
            // A new port for each register makes the value read next a true reset value; a GPIOPUR
            // write on a shared port could already have cleared GPIOPDR bits.
            GpioPort& p = port(c.letter);
            const std::uint32_t reset = p.read(reg);
            p.write(reg, 0xFF);
            // The rule is (reset & ~committed) | (written & committed). Writing 0xFF reduces it to
            // committed | reset, and writing 0x00 to reset & ~committed.
            EXPECT_EQ(p.read(reg), c.committed | reset) << "Port " << c.letter << " offset 0x" << std::hex << reg;
            p.write(reg, 0x00);
            EXPECT_EQ(p.read(reg), reset & ~c.committed) << "Port " << c.letter << " offset 0x" << std::hex << reg;
        }
}

TEST_F(GpioPortTest, PullUpOnPF0TakesEffectOnlyAfterUnlockAndCommit) {
    GpioPort& f = port('F');
    f.write(GPIODEN, 0xFF);
    f.write(GPIOPUR, 0x11);
    // 0x11 asks for PF0 and PF4, but bit 0 is dropped by the commit value 0xFE, leaving 0x10.
    EXPECT_EQ(f.read(GPIOPUR), 0x10u);
    EXPECT_EQ(f.levels(), 0x10);  // PF0 is neither enabled nor pulled up

    f.write(GPIOCR, 0x01);  // still locked: ignored
    EXPECT_EQ(f.read(GPIOCR), 0xFEu);

    f.write(GPIOLOCK, GPIO_LOCK_KEY);
    EXPECT_EQ(f.read(GPIOLOCK), 0u);
    f.write(GPIOCR, 0x01);
    EXPECT_EQ(f.read(GPIOCR), 0xFFu);  // PF0 committed, PF1-PF7 stay committed
    // Both registers are written again because the earlier writes to PF0 were discarded, not held
    // back until the commit.
    f.write(GPIODEN, 0xFF);
    f.write(GPIOPUR, 0x11);
    EXPECT_EQ(f.read(GPIOPUR), 0x11u);
    EXPECT_EQ(f.levels(), 0x11);
}

TEST_F(GpioPortTest, AnyOtherLockValueRelocks) {
    GpioPort& f = port('F');
    f.write(GPIOLOCK, GPIO_LOCK_KEY);
    // Unlocking first matters: without it the port would still be locked from reset and the test
    // would prove nothing about this write.
    f.write(GPIOLOCK, GPIO_LOCK_KEY + 1);
    EXPECT_EQ(f.read(GPIOLOCK), 1u);
    f.write(GPIOCR, 0x01);
    EXPECT_EQ(f.read(GPIOCR), 0xFEu);
}

TEST_F(GpioPortTest, CommitBitsOfUnprotectedPinsAreReadOnlyOnes) {
    GpioPort& f = port('F');
    f.write(GPIOLOCK, GPIO_LOCK_KEY);
    f.write(GPIOCR, 0x01);
    // Needs the port still unlocked, so a GPIOCR write does not itself relock it.
    f.write(GPIOCR, 0x00);  // un-commits PF0 only
    EXPECT_EQ(f.read(GPIOCR), 0xFEu);
    // Shows that the cleared bit protects PF0 again, beyond merely reading back as zero.
    f.write(GPIODEN, 0xFF);
    EXPECT_EQ(f.read(GPIODEN), 0xFEu);
}

// Settings of one pin: each flag becomes that pin's bit in the matching register, and dataBit its
// bit in GPIODATA.
struct DriveCase {
    const char* name;
    bool den, output, openDrain, altFunction, pullUp, pullDown, analog;
    std::uint8_t dataBit;
    Drive alternate;  // what the selected alternate function drives
    Drive expected;
};

TEST_F(GpioPortTest, PinDriveFollowsDirectionFunctionOpenDrainAndPulls) {
    constexpr unsigned pin = 2;
    constexpr std::uint32_t kFunction = 3;
    constexpr Drive N = Drive::None, L = Drive::Low, H = Drive::High, U = Drive::PullUp, D = Drive::PullDown;
    // The rows fix the precedence. Analog mode silences the pin, pulls included. A pin that is not
    // digital keeps only its pull. A selected alternate function replaces both the data bit and
    // the direction, so it drives low even with output false. Open drain turns a high into a
    // release, which leaves the pull-up if there is one and nothing otherwise.
    const DriveCase cases[] = {
        {"input", true, false, false, false, false, false, false, 1, N, N},
        {"input, pull-up", true, false, false, false, true, false, false, 0, N, U},
        {"input, pull-down", true, false, false, false, false, true, false, 0, N, D},
        {"not digital, pull-up", false, false, false, false, true, false, false, 0, N, U},
        {"not digital output at 1", false, true, false, false, false, false, false, 1, N, N},
        {"output at 1", true, true, false, false, false, false, false, 1, N, H},
        {"output at 0, pull-up", true, true, false, false, true, false, false, 0, N, L},
        {"open drain at 0", true, true, true, false, true, false, false, 0, N, L},
        {"open drain at 1, pull-up", true, true, true, false, true, false, false, 1, N, U},
        {"open drain at 1", true, true, true, false, false, false, false, 1, N, N},
        {"alternate function driving high", true, true, false, true, false, false, false, 0, H, H},
        {"alternate function driving low, pull-up", true, false, false, true, true, false, false, 1, L, L},
        {"alternate function driving nothing, pull-up", true, true, false, true, true, false, false, 1, N, U},
        {"open-drain alternate function driving high, pull-up", true, false, true, true, true, false, false, 0, H, U},
        {"analog, pull-up", true, true, false, false, true, false, true, 1, N, N},
    };
    for (const DriveCase& c : cases) {
        GpioPort& p = port('B');
        const auto bit = [&](bool on) { return on ? 1u << pin : 0u; };
        p.write(GPIODEN, bit(c.den));
        p.write(GPIODIR, bit(c.output));
        p.write(GPIOODR, bit(c.openDrain));
        p.write(GPIOAFSEL, bit(c.altFunction));
        // No row sets both pulls, which matters because a bit set in the later GPIOPDR write would
        // clear the same bit here.
        p.write(GPIOPUR, bit(c.pullUp));
        p.write(GPIOPDR, bit(c.pullDown));
        p.write(GPIOAMSEL, bit(c.analog));
        p.write(GPIODATA_ALL, bit(c.dataBit));
        p.write(GPIOPCTL, GPIOPCTL_PMC(pin, kFunction));
        // The function number has to equal the one in GPIOPCTL, or the drive would not reach the
        // pin.
        p.setAlternateDrive(pin, kFunction, c.alternate);
        // Compares the drive and not the level, since a level cannot tell High from PullUp or Low
        // from None.
        EXPECT_EQ(p.pinDrive(pin), c.expected) << c.name;
    }
}

TEST_F(GpioPortTest, AlternateDriveReachesThePinOnlyWhileItsFunctionIsSelected) {
    GpioPort& p = port('A');
    p.write(GPIODEN, 0x02);
    p.write(GPIOAFSEL, 0x02);
    p.write(GPIOPCTL, 0);
    // Set before the function is selected: the port remembers the drive and applies it when
    // GPIOPCTL later names this function.
    p.setAlternateDrive(1, GPIOPCTL_PA1_U0TX, Drive::High);
    EXPECT_EQ(p.pinDrive(1), Drive::None) << "PCTL selects nothing";
    p.write(GPIOPCTL, GPIOPCTL_PMC(1, GPIOPCTL_PA1_U0TX));
    EXPECT_EQ(p.pinDrive(1), Drive::High);
    p.write(GPIOPCTL, GPIOPCTL_PMC(1, 8));
    EXPECT_EQ(p.pinDrive(1), Drive::None) << "another function of the pin";
}

TEST_F(GpioPortTest, DriveChangesAreEmittedWithThePinsThatChanged) {
    GpioPort& p = port('B');
    std::vector<std::uint8_t> changed;
    const Subscription listening = p.drivesChanged.subscribe([&](std::uint8_t pins) { changed.push_back(pins); });
    p.write(GPIODIR, 0x0F);  // not digital yet: nothing driven
    p.write(GPIODEN, 0x03);
    p.write(GPIODATA_ALL, 0x01);
    p.write(GPIODATA_ALL, 0x01);
    p.write(GPIOPUR, 0x80);
    // Enabling PB0 and PB1 takes them from None to Low, hence 0x03. Data 0x01 raises PB0, and the
    // repeated write emits nothing. The last entry is PB7, whose pull-up acts although the pin is
    // not digital.
    EXPECT_EQ(changed, (std::vector<std::uint8_t>{0x03, 0x01, 0x80}));
}

TEST_F(GpioPortTest, DataReadsTheInputLevelOfDigitalPinsOnly) {
    GpioPort& p = port('B');
    p.write(GPIODEN, 0x0F);
    // Nothing is driven or pulled in this test, so the loopback leaves these levels alone. Inputs
    // 1, 2 and 5 make 0x26, and GPIODEN 0x0F hides pin 5, giving 0x06.
    for (unsigned pin : {1u, 2u, 5u}) p.setInput(pin, true);
    EXPECT_EQ(p.levels(), 0x06);
    EXPECT_EQ(p.read(GPIODATA_ALL), 0x06u);
    p.setInput(2, false);
    EXPECT_EQ(p.read(GPIODATA_ALL), 0x02u);
    // The level set on pin 5 while it was not digital was kept, and now appears: 0x02 becomes
    // 0x22.
    p.write(GPIODEN, 0xFF);
    EXPECT_EQ(p.read(GPIODATA_ALL), 0x22u);
    EXPECT_THROW(p.setInput(GpioPort::kPins, true), std::out_of_range);
}

TEST_F(GpioPortTest, PullUpAndPullDownExcludeEachOther) {
    GpioPort& p = port('B');
    p.write(GPIOPUR, 0x0F);
    // The later write wins pin by pin: setting bits 0 and 1 here clears them in GPIOPUR, so 0x0F
    // becomes 0x0C.
    p.write(GPIOPDR, 0x03);
    EXPECT_EQ(p.read(GPIOPUR), 0x0Cu);
    EXPECT_EQ(p.read(GPIOPDR), 0x03u);
    p.write(GPIOPUR, 0x01);
    EXPECT_EQ(p.read(GPIOPDR), 0x02u);
}

// The image is the data aliases alone, on a page of its own; every register reads through read().
TEST_F(GpioPortTest, RegistersReadWhatWasWrittenAndTheImageIsTheDataAliases) {
    GpioPort& p = port('D');
    // PD7 is protected, so without the unlock and commit GPIODEN below would read 0x7F and not
    // 0xFF.
    p.write(GPIOLOCK, GPIO_LOCK_KEY);
    p.write(GPIOCR, 0x80);
    p.write(GPIODIR, 0x0F);
    p.write(GPIOAFSEL, 0x03);
    p.write(GPIOODR, 0x02);
    // The pull-up and pull-down masks share no bit, so neither write clears part of the other.
    p.write(GPIOPUR, 0x30);
    p.write(GPIOPDR, 0x40);
    p.write(GPIODEN, 0xFF);
    p.write(GPIOAMSEL, 0x80);
    p.write(GPIOPCTL, GPIOPCTL_PMC(0, 3) | GPIOPCTL_PMC(1, 3));
    const struct {
        std::uint32_t offset;
        std::uint32_t value;
    } expected[] = {{GPIODIR, 0x0F}, {GPIOAFSEL, 0x03}, {GPIOODR, 0x02}, {GPIOPUR, 0x30},   {GPIOPDR, 0x40},
                    {GPIODEN, 0xFF}, {GPIOLOCK, 0},     {GPIOCR, 0xFF},  {GPIOAMSEL, 0x80}, {GPIOPCTL, 0x33}};
    const auto image = p.readImage();
    // The last alias is one word wide, so the image is 0x3FC + 4 = 1024 bytes, or 256 words.
    ASSERT_EQ(image.size_bytes(), GPIODATA_ALL + 4);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.data()) % 4096, 0u);
    for (const auto& e : expected) EXPECT_EQ(p.read(e.offset), e.value) << "offset 0x" << std::hex << e.offset;
    EXPECT_EQ(p.pctl(), 0x33u);
    EXPECT_EQ(p.afsel(), 0x03);
    EXPECT_EQ(p.den(), 0xFF);
    EXPECT_EQ(p.dir(), 0x0F);
    p.write(GPIOLOCK, 0);
    EXPECT_EQ(p.read(GPIOLOCK), 1u);
}

TEST_F(GpioPortTest, ImageFollowsTheInputs) {
    GpioPort& p = port('E');
    p.write(GPIODEN, 0xFF);
    for (unsigned pin : {0u, 2u, 3u}) p.setInput(pin, true);
    // Inputs 0, 2 and 3 make 0x0D. Pin 1 is low, so its own alias reads zero, while the alias of
    // pin 0 reads 0x01.
    EXPECT_EQ(p.readImage()[GPIODATA_ALL / 4], 0x0Du);
    EXPECT_EQ(p.readImage()[GPIODATA_MASKED(0x02) / 4], 0x00u);
    EXPECT_EQ(p.readImage()[GPIODATA_MASKED(0x01) / 4], 0x01u);
}

TEST_F(GpioPortTest, CountsOnlyDataReads) {
    GpioPort& p = port('A');
    p.read(GPIODATA_ALL);
    p.read(GPIODATA_MASKED(0x10));
    p.read(GPIODIR);
    p.write(GPIODATA_ALL, 0);
    // The two GPIODATA reads count, whatever their mask; the GPIODIR read and the data write do
    // not.
    EXPECT_EQ(p.dataReads(), 2u);
}

struct VouchedWrite {
    const char* name;
    std::uint32_t offset;
    std::uint32_t value;
    bool changesNothing;
};

TEST_F(GpioPortTest, DataWriteThatChangesNoPinIsVouchedForAndEmitsNothing) {
    // PE0-PE3 outputs driving 0x05, PE4-PE7 inputs holding 0x00 in the data register.
    const VouchedWrite cases[] = {
        {"the same value on all pins", GPIODATA_ALL, 0x05, true},
        {"a selected output pin differs", GPIODATA_ALL, 0x07, false},
        {"only the pins that match are selected", GPIODATA_MASKED(0x05), 0xFF, true},
        {"no pin selected", GPIODATA, 0xFF, true},
        {"an input pin's data bit differs: the register changes", GPIODATA_MASKED(0x10), 0x10, false},
        {"a register other than GPIODATA", GPIODIR, 0x0F, false},
    };
    for (const VouchedWrite& c : cases) {
        GpioPort& p = port('E');
        p.write(GPIODIR, 0x0F);
        p.write(GPIODEN, 0xFF);
        p.write(GPIODATA_ALL, 0x05);
        int emitted = 0;
        // Subscribed after the setup writes, so their emissions are not counted.
        const Subscription drives = p.drivesChanged.subscribe([&](std::uint8_t) { ++emitted; });
        const Subscription levels = p.levelChanged.subscribe([&](const GpioPort::LevelChange&) { ++emitted; });
        const Subscription interrupt = p.interruptChanged.subscribe([&](bool) { ++emitted; });
        // Asked before the write, because the answer compares the value with the register as it
        // stands. A false answer promises nothing, which is why emissions are checked only for
        // true ones.
        EXPECT_EQ(p.writeChangesNothing(c.offset, c.value), c.changesNothing) << c.name;
        const std::uint8_t data = p.data();
        p.write(c.offset, c.value);
        if (c.changesNothing) {
            EXPECT_EQ(emitted, 0) << c.name;
            EXPECT_EQ(p.data(), data) << c.name;
        }
    }
}

TEST_F(GpioPortTest, OnlyReadsOutsideTheDataAliasesAreSteady) {
    GpioPort& p = port('A');
    // A data read increments a counter, so skipping or repeating it would be noticeable even when
    // the value stays the same.
    EXPECT_FALSE(p.readIsSteady(GPIODATA_ALL)) << "counted in dataReads";
    EXPECT_FALSE(p.readIsSteady(GPIODATA_MASKED(0x10)));
    EXPECT_TRUE(p.readIsSteady(GPIODIR));
    EXPECT_TRUE(p.readIsSteady(GPIORIS));
    EXPECT_FALSE(p.readIsSteady(0x800)) << "no register there";
}

TEST_F(GpioPortTest, LevelListenersSeeEveryChangeAtItsTime) {
    GpioPort& p = port('F');
    struct Seen {
        std::uint8_t before, after;
        Time at;
    };
    std::vector<Seen> seen;
    const Subscription listening = p.levelChanged.subscribe([&](const GpioPort::LevelChange& c) {
        seen.push_back({c.before, c.after, c.at});
    });
    p.setInput(4, true);  // not digital yet: no change
    EXPECT_TRUE(seen.empty());
    clock.advanceToCycle(100);
    // PF4 was already high, so enabling it is itself a level change, 0x00 to 0x10, stamped with
    // the time of this write. PF0 is left out of the mask because it is not committed.
    p.write(GPIODEN, 0x1E);
    clock.advanceToCycle(250);
    p.setInput(1, true);
    p.setInput(1, true);  // same levels: no call
    clock.advanceToCycle(400);
    p.setInput(4, false);
    // Stops the test here if a call is missing, since the checks below index three entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].before, 0x00);
    EXPECT_EQ(seen[0].after, 0x10);
    EXPECT_EQ(seen[0].at, kResetCycle * 100);
    EXPECT_EQ(seen[1].after, 0x12);
    EXPECT_EQ(seen[1].at, kResetCycle * 250);
    EXPECT_EQ(seen[2].before, 0x12);
    EXPECT_EQ(seen[2].after, 0x02);
    EXPECT_EQ(seen[2].at, kResetCycle * 400);
}

}  // namespace
}  // namespace sim
