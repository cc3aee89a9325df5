// The sensor bus operations on the I2C3 master, against a scripted master and sensor on the host
// board: the register steps and I2CMCS commands of each transfer, what reaches the sensor, and
// the return codes of failed transfers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "board/regs/sysctl.h"
#include "platform/i2c.h"
#include "platform/mlx90640/i2c_driver.h"
#include "sim/host/host_board.h"
#include "tests/firmware/fake_i2c_master.h"
#include "tests/firmware/fake_mlx90640.h"
#include "tests/firmware/returning_call.h"
#include "thermal/sensorbus/i2c_bus.h"

namespace {

using sim::RegisterAccess;
using test::FakeMlx90640;

// A scripted I2C master and a fake sensor stand behind the host board's I2C3 registers, and the
// fixture records each register access the driver makes. A test runs a bus operation and then
// compares up to three views of it: the recorded accesses, the commands the master took and the
// transfers the sensor saw. Most tests call initialised() first, which sets the bus up and drops
// those accesses from the record. Operations expected to return run through call(), so one that
// hangs fails its test instead of blocking the run. The timer period table at the end uses a board
// of its own.
constexpr std::uint8_t kNobody = 0x40;

// Pads to two upper-case digits, so 0xB gives "0B" as the expected step strings spell it. A full
// 32-bit value takes eight digits and still fits the buffer.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

class SensorBusTest : public ::testing::Test {
protected:
    static constexpr std::uint8_t kSensor = FakeMlx90640::kAddress;
    // Register accesses after which a transfer counts as stuck.
    static constexpr std::uint64_t kStuckAfter = 10'000;

    void SetUp() override {
        master.attach(sensor);
        master.setBusyReads(2);
        // This also records accesses a test makes itself through reg::, so a test that prepares
        // registers by hand has to clear the list before the call it examines.
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) { accesses.push_back(a); });
    }

    void initialised() {
        MLX90640_I2CInit();
        accesses.clear();
    }

    // The I2C3 accesses other than I2CMCS reads: "MSA=66" for a write, "MDR>12" for a read.
    std::vector<std::string> steps() const {
        static const char* const names[] = {"MSA", "MCS", "MDR", "MTPR"};
        std::vector<std::string> out;
        for (const RegisterAccess& a : accesses) {
            // The four registers lie at consecutive words from the base, and this range check
            // keeps the index into names within 0 to 3. The data register at offset 8, for
            // instance, gives 8 / 4 = 2, "MDR".
            if (a.address < I2C3_BASE || a.address > I2C3_BASE + I2CMTPR) continue;
            // The number of polls depends on how long the master stays busy, so they are left out
            // of the step list and checked by expectEachCommandWaitedFor() instead.
            if (!a.write && a.address == I2C3_BASE + I2CMCS) continue;
            out.push_back(std::string(names[(a.address - I2C3_BASE) / 4]) + (a.write ? "=" : ">") + hex(a.value));
        }
        return out;
    }

    // Every command was waited for: I2CMCS read until BUSY cleared before the next step.
    void expectEachCommandWaitedFor() const {
        for (std::size_t i = 0; i < accesses.size(); ++i) {
            if (!accesses[i].write || accesses[i].address != I2C3_BASE + I2CMCS) continue;
            bool idle = false;
            // Looks only at the unbroken run of I2CMCS reads after the command; one of them must
            // show BUSY clear. Any other access ends the search, and a command that is the last
            // access of all fails too, as nothing polled it.
            for (std::size_t j = i + 1; j < accesses.size() && !idle; ++j) {
                const RegisterAccess& a = accesses[j];
                if (a.address != I2C3_BASE + I2CMCS || a.write) break;
                idle = (a.value & I2CMCS_BUSY) == 0;
            }
            EXPECT_TRUE(idle) << "command " << hex(accesses[i].value) << " at access " << i << " not waited for";
        }
    }

    // The last access is an I2CMCS read that shows the bus free.
    void expectEndsWithBusIdle() const {
        // An assertion rather than an expectation, because back() on an empty vector is undefined.
        ASSERT_FALSE(accesses.empty());
        const RegisterAccess& last = accesses.back();
        EXPECT_EQ(last.address, I2C3_BASE + I2CMCS);
        EXPECT_FALSE(last.write);
        EXPECT_EQ(last.value & I2CMCS_BUSBSY, 0u);
    }

    template <typename Routine>
    auto call(Routine routine) {
        return test::returningCall(host, routine, kStuckAfter);
    }

    sim::HostBoard host;
    // Built from host, so host has to stay declared before it.
    test::FakeI2cMaster master{host};
    FakeMlx90640 sensor;
    sim::Subscription watch;
    std::vector<RegisterAccess> accesses;
};

TEST_F(SensorBusTest, InitRoutesPd0AndPd1ToI2c3AndSetsTheMasterTo400kHz) {
    // Other pins' settings survive the read-modify-writes.
    reg::setBits(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(3));
    reg::write(GPIO_PORTD_BASE + GPIOAFSEL, 0x40);
    reg::write(GPIO_PORTD_BASE + GPIOPCTL, 0x07000000);
    reg::write(GPIO_PORTD_BASE + GPIODEN, 0x40);
    reg::write(GPIO_PORTD_BASE + GPIOODR, 0x40);
    // Drops the preparing writes above, so that the list compared below holds the driver's own
    // writes only.
    accesses.clear();
    MLX90640_I2CInit();

    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    for (const RegisterAccess& a : accesses)
        if (a.write) writes.push_back({a.address, a.value});
    // The comparison covers order as well as values. Pin 6's bits stay in each result: 0x40 | 0x03
    // = 0x43 for AFSEL and DEN, 0x40 | 0x02 = 0x42 for ODR, and PCTL keeps its 7 while the two
    // lowest digits become 33.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {SYSCTL_BASE + RCGCI2C, RCGCI2C_R3}, {SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(3)},
        {GPIO_PORTD_BASE + GPIOAFSEL, 0x43}, {GPIO_PORTD_BASE + GPIOPCTL, 0x07000033},
        {GPIO_PORTD_BASE + GPIODEN, 0x43},   {GPIO_PORTD_BASE + GPIOODR, 0x42},  // the data line only
        {I2C3_BASE + I2CMCR, I2CMCR_MFE},    {I2C3_BASE + I2CMTPR, 1},  // 20 x (1 + 1) clocks: 400 kHz at 16 MHz
    };
    EXPECT_EQ(writes, expected);

    // Port D is touched only after its ready bit said so, I2C3 only after its own.
    const auto firstAccess = [this](std::uint32_t base) {
        // The subtraction is unsigned, so an address below base wraps to a huge number and one
        // comparison checks both ends of the 4 KB block.
        return std::find_if(accesses.begin(), accesses.end(),
                            [base](const RegisterAccess& a) { return a.address - base < 0x1000; });
    };
    const auto readyRead = [this](std::uint32_t pr, std::uint32_t bit) {
        return std::find_if(accesses.begin(), accesses.end(), [pr, bit](const RegisterAccess& a) {
            return !a.write && a.address == SYSCTL_BASE + pr && (a.value & bit) != 0;
        });
    };
    // Both sides are positions in the access list. If the ready bit was never read as set, the
    // left side is end() and the check fails.
    EXPECT_LT(readyRead(PRGPIO, GPIO_PORT_BIT(3)), firstAccess(GPIO_PORTD_BASE));
    EXPECT_LT(readyRead(PRI2C, PRI2C_R3), firstAccess(I2C3_BASE));
    EXPECT_TRUE(host.board.muxedTo(sim::PinId{'D', 0}, GPIOPCTL_PD0_I2C3SCL));
    EXPECT_TRUE(host.board.muxedTo(sim::PinId{'D', 1}, GPIOPCTL_PD1_I2C3SDA));
    EXPECT_TRUE(master.commands().empty());
}

TEST_F(SensorBusTest, ReadsIssueTheCommandsOfTheirLengthAndStoreWordsInBusOrder) {
    initialised();
    sensor.word(0x0400) = 0x1234;
    sensor.word(0x0401) = 0xABCD;
    sensor.word(0x0402) = 0x8001;
    struct Case {
        std::uint16_t words;
        std::vector<std::uint32_t> mcs;
    };
    // A read of n words takes 2n + 2 commands: 0x03 and 0x01 send the word address, 0x0B repeats
    // the START and receives with acknowledge, 0x09 receives each middle byte, and 0x05 takes the
    // last byte with a STOP and no acknowledge. Two words give 2 x 2 + 2 = 6.
    const Case cases[] = {
        {1, {0x03, 0x01, 0x0B, 0x05}},
        {2, {0x03, 0x01, 0x0B, 0x09, 0x09, 0x05}},
        {3, {0x03, 0x01, 0x0B, 0x09, 0x09, 0x09, 0x09, 0x05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << " words");
        accesses.clear();
        // The master's command list grows over the cases, so each case compares only what lies
        // beyond this mark.
        const std::size_t before = master.commands().size();
        // The filler shows a word stored past the requested length: after a one-word read, data[1]
        // to data[3] must still hold 0xEEEE.
        std::uint16_t data[4] = {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE};
        EXPECT_EQ(call([&] { return MLX90640_I2CRead(kSensor, 0x0400, c.words, data); }), 0);

        const std::vector<std::uint32_t> all = master.mcsValues();
        const std::vector<std::uint32_t> mcs(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(mcs, c.mcs);
        const std::uint16_t expected[4] = {0x1234, 0xABCD, 0x8001, 0xEEEE};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(data[i], i < c.words ? expected[i] : 0xEEEE) << "word " << i;
        expectEachCommandWaitedFor();
        expectEndsWithBusIdle();
    }
}

TEST_F(SensorBusTest, ReadOfOneWordMakesTheRegisterStepsInOrder) {
    initialised();
    sensor.word(0x2431) = 0x1234;
    std::uint16_t word = 0;
    EXPECT_EQ(call([&] { return MLX90640_I2CRead(kSensor, 0x2431, 1, &word); }), 0);
    EXPECT_EQ(word, 0x1234);
    // MSA holds the 7-bit address shifted up by one with the direction in bit 0: 0x66 to send,
    // 0x67 to receive. A byte to send is in MDR before the command that sends it, and a received
    // byte is read from MDR only after its command.
    const std::vector<std::string> expected = {"MSA=66", "MDR=24", "MCS=03", "MDR=31", "MCS=01",
                                               "MSA=67", "MCS=0B", "MDR>12", "MCS=05", "MDR>34"};
    EXPECT_EQ(steps(), expected);
    EXPECT_EQ(sensor.transfers(), (std::vector<FakeMlx90640::Transfer>{{true, 0x2431, {0x1234}}}));
}

TEST_F(SensorBusTest, WriteSendsAddressThenWordHighBytesFirst) {
    initialised();
    EXPECT_EQ(call([] { return MLX90640_I2CWrite(kSensor, 0x8000, 0x1234); }), 0);
    const std::vector<std::string> expected = {"MSA=66", "MDR=80", "MCS=03", "MDR=00", "MCS=01",
                                               "MDR=12", "MCS=01", "MDR=34", "MCS=05"};
    EXPECT_EQ(steps(), expected);
    EXPECT_EQ(sensor.transfers(), (std::vector<FakeMlx90640::Transfer>{{false, 0x8000, {0x1234}}}));
    expectEachCommandWaitedFor();
    expectEndsWithBusIdle();
}

TEST_F(SensorBusTest, GeneralResetSendsTheResetCommandAndKeepsTheBus) {
    initialised();
    EXPECT_EQ(call([] { return MLX90640_I2CGeneralReset(); }), 0);
    // The reset is a single byte, 0x06, sent to the general call address 0. Its command 0x03 has
    // START and RUN but no STOP, which is why the bus stays held.
    EXPECT_EQ(steps(), (std::vector<std::string>{"MSA=00", "MDR=06", "MCS=03"}));
    EXPECT_EQ(sensor.generalResets(), 1);
    EXPECT_TRUE(master.busBusy());  // no STOP

    // The next transfer's START repeats it, and the transfer goes through.
    std::uint16_t word = 0;
    EXPECT_EQ(call([&] { return MLX90640_I2CRead(kSensor, 0x800D, 1, &word); }), 0);
    EXPECT_EQ(word, 0x1901);

    sensor.setAbsent(true);
    // Here a refused address gives -1, unlike reads and writes, which return the master's error
    // bits.
    EXPECT_EQ(call([] { return MLX90640_I2CGeneralReset(); }), -1);
}

TEST_F(SensorBusTest, ReadOfZeroWordsTouchesNoRegister) {
    initialised();
    std::uint16_t word = 0xEEEE;
    // The length is checked before anything is sent, so neither the bus nor the caller's buffer
    // changes.
    EXPECT_EQ(call([&] { return MLX90640_I2CRead(kSensor, 0x0400, 0, &word); }), -1);
    EXPECT_TRUE(accesses.empty());
    EXPECT_EQ(word, 0xEEEE);
}

// A failed byte ends the transfer at once: nothing more goes to I2CMCS, no STOP, no wait for
// the bus, and the error bits come back as they stand.
TEST_F(SensorBusTest, FailedBytesEndTheTransferWithTheirErrorBits) {
    struct Case {
        const char* name;
        std::uint8_t address;
        // Counts the bytes written after the address byte from 0: word address high, word address
        // low, data high, data low. Empty means that none is refused.
        std::optional<unsigned> nackedByte;
        bool write;
        std::vector<std::uint32_t> mcs;
        int rc;
    };
    // The codes are I2CMCS bits: ERROR (0x02) with ADRACK (0x04) gives 0x06 when the address gets
    // no answer, and ERROR with DATACK (0x08) gives 0x0A when a later byte is refused. The command
    // lists stop at the byte that failed.
    const Case cases[] = {
        {"read from an address nobody answers", kNobody, {}, false, {0x03}, 0x06},
        {"write to an address nobody answers", kNobody, {}, true, {0x03}, 0x06},
        {"read, word address high byte refused", kSensor, 0, false, {0x03}, 0x0A},
        {"read, word address low byte refused", kSensor, 1, false, {0x03, 0x01}, 0x0A},
        {"write, data high byte refused", kSensor, 2, true, {0x03, 0x01, 0x01}, 0x0A},
    };
    initialised();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensor.nackWrittenByte(c.nackedByte);
        accesses.clear();
        const std::size_t before = master.commands().size();
        std::uint16_t words[2] = {0xEEEE, 0xEEEE};
        const int rc = call([&] {
            return c.write ? MLX90640_I2CWrite(c.address, 0x8000, 0x1234)
                           : MLX90640_I2CRead(c.address, 0x0400, 2, words);
        });
        EXPECT_EQ(rc, c.rc);
        const std::vector<std::uint32_t> all = master.mcsValues();
        const std::vector<std::uint32_t> mcs(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(mcs, c.mcs);
        EXPECT_EQ(words[0], 0xEEEE);
        // The last access is the I2CMCS read that showed the error.
        ASSERT_FALSE(accesses.empty());
        // The value is compared with itself, so this line checks only the direction and the
        // address; the next one checks the error bit.
        EXPECT_EQ(accesses.back(), (RegisterAccess{false, I2C3_BASE + I2CMCS, accesses.back().value}));
        EXPECT_NE(accesses.back().value & I2CMCS_ERROR, 0u);
        EXPECT_TRUE(master.busBusy());
    }
}

TEST_F(SensorBusTest, WriteWhoseLastByteFailsReportsItOnceTheBusIsIdle) {
    initialised();
    // Byte 3 is the low data byte, whose command 0x05 already carries the STOP. The bus is
    // therefore released although the byte was refused, and the error still has to come back.
    sensor.nackWrittenByte(3);
    EXPECT_EQ(call([] { return MLX90640_I2CWrite(kSensor, 0x8000, 0x1234); }), 0x0A);
    EXPECT_EQ(master.mcsValues(), (std::vector<std::uint32_t>{0x03, 0x01, 0x01, 0x05}));
    EXPECT_FALSE(master.busBusy());
    expectEndsWithBusIdle();
}

TEST_F(SensorBusTest, ABusThatStaysBusyStallsTheCaller) {
    initialised();
    master.hang();
    std::uint16_t word = 0;
    host.stopWhen([this, limit = host.registerAccesses() + kStuckAfter] { return host.registerAccesses() > limit; },
                  "stuck");
    // Uses host.run() directly, since call() would count the stop as a failure. Here a stop is the
    // expected outcome, and the single command below shows that the driver never got past its
    // first wait.
    EXPECT_TRUE(host.run([&] { MLX90640_I2CRead(kSensor, 0x8000, 1, &word); }));
    EXPECT_EQ(master.mcsValues(), std::vector<std::uint32_t>{0x03});
}

// Standard mode through the driver-library calls: the timer period for 100 kHz from the clock
// that System Control reports, then the 100-pass delay.
TEST_F(SensorBusTest, FreqSetSelects100kHzFromTheSystemClock) {
    initialised();
    // Zeroed so that the 16 MHz found afterwards can only have been stored during the call.
    g_ui32SysClock = 0;
    const sim::Cycles before = host.board.clock.cycles();
    MLX90640_I2CFreqSet();
    EXPECT_EQ(g_ui32SysClock, 16'000'000u);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    for (const RegisterAccess& a : accesses)
        if (a.write) writes.push_back({a.address, a.value});
    // 16 MHz / (20 x 100 kHz) = 8, less one gives the 7.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {I2C3_BASE + I2CMCR, I2CMCR_MFE},
        {I2C3_BASE + I2CMCR, I2CMCR_MFE},
        {I2C3_BASE + I2CMTPR, 7},
    };
    EXPECT_EQ(writes, expected);
    // A lower bound only: 100 passes at three cycles each.
    EXPECT_GE(host.board.clock.cycles() - before, sim::Cycles{300});
}

struct TimerPeriodCase {
    std::uint32_t clock;
    bool fast;
    std::uint32_t tpr;
};

// TPR = clock / (20 x SCL) - 1 with the division rounded up, so that SCL never exceeds the rate.
TEST(I2CMasterInitExpClkTest, SetsTheTimerPeriodForTheClockAndSpeed) {
    // At 12.5 MHz and 100 kHz the quotient 6.25 rounds up to 7, so the period is 6 and SCL runs at
    // about 89 kHz; rounding down would give 5 and about 104 kHz. At 400 MHz the result would be
    // 199, which is held at 127. A zero clock gives 0 instead of wrapping below zero.
    const TimerPeriodCase cases[] = {
        {16'000'000, false, 7},
        {16'000'000, true, 1},
        {12'500'000, false, 6},
        {20'000'000, true, 2},
        {25'000'000, true, 3},
        {80'000'000, false, 39},
        {80'000'000, true, 9},
        {4'000'000, true, 0},
        {400'000'000, false, 127},  // beyond the 7-bit field: its largest period
        {0, false, 0},
    };
    sim::HostBoard host;
    std::vector<RegisterAccess> writes;
    const sim::Subscription watch = host.registerAccessed.subscribe([&](const RegisterAccess& a) {
        if (a.write) writes.push_back(a);
    });
    reg::write(SYSCTL_BASE + RCGCI2C, RCGCI2C_R3);
    // The module's registers may be used only once its ready bit is set, so the wait comes before
    // the first call.
    while ((reg::read(SYSCTL_BASE + PRI2C) & PRI2C_R3) == 0) {}
    for (const TimerPeriodCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock << " Hz, fast " << c.fast);
        // All cases share one board and one list, so this drops the previous case's writes and,
        // the first time, the clock enable above.
        writes.clear();
        I2CMasterInitExpClk(I2C3_BASE, c.clock, c.fast);
        const std::vector<RegisterAccess> expected = {{true, I2C3_BASE + I2CMCR, I2CMCR_MFE},
                                                      {true, I2C3_BASE + I2CMTPR, c.tpr}};
        // Exactly two writes in this order, the master enable and then the period; any further
        // write fails the case.
        EXPECT_EQ(writes, expected);
    }
}

}  // namespace
