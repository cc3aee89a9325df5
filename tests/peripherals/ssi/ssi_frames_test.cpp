// SSI frames on the lines: each format's waveform edge by edge, a word each way with a target of
// every SPI mode and word size, words back to back, and a master and a slave talking.
#include <gtest/gtest.h>

#include <vector>

#include "tests/peripherals/ssi/ssi_fixture.h"

namespace sim {
namespace {

using test::Edge;
using test::freescaleMode;
using test::tiFrames;
// Z is what the tables expect where no party drives a net, such as SSInTx after a TI word or the
// pins of a slave that is not selected.
constexpr Level L = Level::Low;
constexpr Level H = Level::High;
constexpr Level Z = Level::Floating;

class SsiFramesTest : public ::testing::Test {
protected:
    // A master whose half bit period is two cycles (CPSDVSR 4); the idle lines' edges forgotten.
    void configure(std::uint32_t cr0, std::uint32_t cpsdvsr = 4) {
        // The rate and the format go in before SSE, so the master is never enabled with the
        // previous case's frame or divider. With SCR 0, CPSDVSR 4 makes a bit 4 cycles and a half
        // period 2; 12 makes them 12 and 6.
        master.write(SSICPSR, cpsdvsr);
        master.write(SSICR0, cr0);
        master.write(SSICR1, SSICR1_SSE);
        // Writing SSICR0 can itself move a line, for example the clock to its high idle level when
        // SPO is set. Clearing here lets the edge lists start with the first word's own edges. The
        // clock has not advanced, so a word written next starts at cycle 0.
        lines.edges.clear();
    }
    void drain(Ssi& ssi) {
        // Stepping one cycle at a time stops the clock on the first cycle at which BSY reads
        // clear. The bound of 100,000 cycles makes a module that stays busy fail the expectations
        // that follow instead of hanging the run.
        for (int n = 0; n < 100'000 && (ssi.read(SSISR) & SSISR_BSY); ++n) clock.advanceByCycles(1);
    }
    // Reduces a line's edges to the cycles at which it reached one level, so that a regular clock
    // can be checked with a formula instead of a table.
    static std::vector<Cycles> times(const std::vector<Edge>& edges, Level level) {
        std::vector<Cycles> at;
        for (const Edge& e : edges)
            if (e.level == level) at.push_back(e.at);
        return at;
    }

    // The order of declaration matters: the master and the nets refer to the clock, and the links
    // capture both the master's pins and the nets by reference. Members are destroyed in reverse,
    // so the links go first, while everything they point to still exists.
    Clock clock;
    ChipClocks clocks{clock};
    test::SsiLines lines{clock};
    Ssi master{clock, clocks};
    test::MasterOnLines wired{master, lines};
};

struct WaveformCase {
    const char* name;
    std::uint32_t cr0;
    std::vector<Edge> edges;  // after the word 0b1010 is written at time 0
};

void PrintTo(const WaveformCase& c, std::ostream* os) { *os << c.name; }

class SsiWaveform : public SsiFramesTest, public ::testing::WithParamInterface<WaveformCase> {};

TEST_P(SsiWaveform, EachEdgeAtItsHalfPeriod) {
    const WaveformCase& c = GetParam();
    configure(c.cr0);
    // Alternating bits that begin with 1 change SSInTx at each bit, because it rests low in the
    // Freescale formats and undriven in the TI one. Each bit put out therefore shows up as an
    // edge; a repeated bit would leave none.
    master.write(SSIDR, 0b1010);
    // The longest table ends at cycle 22, so the remaining cycles would record any stray edge
    // after the word.
    clock.advanceByCycles(40);
    // The whole list is compared, so the order of edges within one cycle counts too: at cycle 6 of
    // Mode0 the clock's fall must be recorded before the change of SSInTx.
    EXPECT_EQ(lines.edges, c.edges);
    EXPECT_FALSE(master.read(SSISR) & SSISR_BSY);
}

// Half period k falls on cycle 2k. In Mode0 the four samples are at 4, 8, 12 and 16, the clock
// returns to idle at 18 and SSInFss rises at 16 + 4 = 20. With SPH set the last sample at 16 is
// also the clock's return to idle, so there is no edge at 18.
INSTANTIATE_TEST_SUITE_P(Formats, SsiWaveform,
                         ::testing::Values(
                             // SSInFss low; half a period later the first bit; each bit sampled on the rising edge and
                             // the next put out on the falling one; SSInFss high a period after the last sample.
                             WaveformCase{"Mode0",
                                          freescaleMode(0, 4),
                                          {{0, 'F', L},
                                           {2, 'T', H},
                                           {4, 'C', H},
                                           {6, 'C', L},
                                           {6, 'T', L},
                                           {8, 'C', H},
                                           {10, 'C', L},
                                           {10, 'T', H},
                                           {12, 'C', H},
                                           {14, 'C', L},
                                           {14, 'T', L},
                                           {16, 'C', H},
                                           {18, 'C', L},
                                           {20, 'F', H}}},
                             WaveformCase{"Mode2ClockIdlesHigh",
                                          freescaleMode(2, 4),
                                          {{0, 'F', L},
                                           {2, 'T', H},
                                           {4, 'C', L},
                                           {6, 'C', H},
                                           {6, 'T', L},
                                           {8, 'C', L},
                                           {10, 'C', H},
                                           {10, 'T', H},
                                           {12, 'C', L},
                                           {14, 'C', H},
                                           {14, 'T', L},
                                           {16, 'C', L},
                                           {18, 'C', H},
                                           {20, 'F', H}}},
                             // The first edge puts the first bit out, the second samples it.
                             WaveformCase{"Mode1",
                                          freescaleMode(1, 4),
                                          {{0, 'F', L},
                                           {2, 'C', H},
                                           {2, 'T', H},
                                           {4, 'C', L},
                                           {6, 'C', H},
                                           {6, 'T', L},
                                           {8, 'C', L},
                                           {10, 'C', H},
                                           {10, 'T', H},
                                           {12, 'C', L},
                                           {14, 'C', H},
                                           {14, 'T', L},
                                           {16, 'C', L},
                                           {20, 'F', H}}},
                             WaveformCase{"Mode3",
                                          freescaleMode(3, 4),
                                          {{0, 'F', L},
                                           {2, 'C', L},
                                           {2, 'T', H},
                                           {4, 'C', H},
                                           {6, 'C', L},
                                           {6, 'T', L},
                                           {8, 'C', H},
                                           {10, 'C', L},
                                           {10, 'T', H},
                                           {12, 'C', H},
                                           {14, 'C', L},
                                           {14, 'T', L},
                                           {16, 'C', H},
                                           {20, 'F', H}}},
                             // SSInFss high for the period before the word; bits out on rising edges, sampled on
                             // falling ones; the rising edge after the last sample ends the word and lets SSInTx go.
                             WaveformCase{"TexasInstruments",
                                          tiFrames(4),
                                          {{0, 'C', H},
                                           {0, 'F', H},
                                           {2, 'C', L},
                                           {4, 'C', H},
                                           {4, 'F', L},
                                           {4, 'T', H},
                                           {6, 'C', L},
                                           {8, 'C', H},
                                           {8, 'T', L},
                                           {10, 'C', L},
                                           {12, 'C', H},
                                           {12, 'T', H},
                                           {14, 'C', L},
                                           {16, 'C', H},
                                           {16, 'T', L},
                                           {18, 'C', L},
                                           {20, 'C', H},
                                           {20, 'T', Z},
                                           {22, 'C', L}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SsiFramesTest, IdleLinesOfEachFormat) {
    struct IdleCase {
        const char* name;
        std::uint32_t cr0, cr1;
        Level clock, frame, transmit;
    };
    // No word is written in these cases, so the levels are those at rest. The disabled row shows
    // that a master holds its lines even with SSE clear, and the slave row that MS alone makes the
    // block let go of all three.
    const IdleCase cases[] = {
        {"Freescale, SPO 0", freescaleMode(0, 8), SSICR1_SSE, L, H, L},
        {"Freescale, SPO 1", freescaleMode(3, 8), SSICR1_SSE, H, H, L},
        {"Freescale, disabled", freescaleMode(2, 8), 0, H, H, L},
        {"TI", tiFrames(8), SSICR1_SSE, L, L, Z},
        {"slave", freescaleMode(0, 8), SSICR1_MS, Z, Z, Z},
    };
    for (const IdleCase& c : cases) {
        // SSE has to be clear between cases because MS cannot change while the module runs; the
        // slave row would otherwise still be a master after the enabled TI row.
        master.write(SSICR1, 0);
        master.write(SSICR0, c.cr0);
        master.write(SSICR1, c.cr1);
        EXPECT_EQ(lines.sck.level(), c.clock) << c.name;
        EXPECT_EQ(lines.fss.level(), c.frame) << c.name;
        EXPECT_EQ(lines.mosi.level(), c.transmit) << c.name;
    }
}

struct DuplexCase {
    unsigned mode;
    unsigned bits;
};

void PrintTo(const DuplexCase& c, std::ostream* os) { *os << "mode " << c.mode << ", " << c.bits << " bits"; }

class SsiDuplex : public SsiFramesTest, public ::testing::WithParamInterface<DuplexCase> {};

TEST_P(SsiDuplex, ATargetOfTheSameModeGetsEachWordAndItsReplyComesBack) {
    const DuplexCase& c = GetParam();
    SpiBus bus;
    bus.connect(lines.sck, lines.mosi);
    // In modes 0 and 3 data is sampled on the rising edge: mode 0 samples on the first edge from a
    // low idle level, mode 3 on the second from a high one. Modes 1 and 2 sample on the falling
    // edge by the same reasoning.
    const SpiEdge sampling = c.mode == 0 || c.mode == 3 ? SpiEdge::Rising : SpiEdge::Falling;
    const std::uint32_t mask = (1u << c.bits) - 1;
    // The target repeats this reply for each word. For 4 bits it is 0x5, for 8 bits 0xA5 and for
    // 11 bits 0x3A5. With SPH set SSInFss stays low between words, so the target's bit counter has
    // to wrap at the word size to start the reply again.
    const std::uint32_t reply = 0xC3A5 & mask;
    // The target detaches itself from the bus in its destructor, so it is declared after the bus
    // and goes before it.
    test::ReplyingTarget target(bus, sampling, lines.fss, lines.miso, reply, c.bits);
    configure(freescaleMode(c.mode, c.bits));
    // At 4 bits these are 0x6, 0x1 and 0xF. The 1 has a single bit, sent last, which shows up a
    // wrong bit order or a slip by one bit. All three are queued at once, so the words also run
    // back to back.
    const std::vector<std::uint32_t> words = {0x9AB6 & mask, 0x0001, mask};
    for (const std::uint32_t w : words) master.write(SSIDR, w);
    drain(master);
    EXPECT_EQ(target.words(c.bits), words);
    // words() drops a last group that is not complete, so only the total shows surplus clock
    // edges: three words of 5 bits must give exactly 15 samples.
    EXPECT_EQ(target.received.size(), words.size() * c.bits);
    for (std::size_t n = 0; n < words.size(); ++n) EXPECT_EQ(master.read(SSIDR), reply) << "word " << n;
    EXPECT_EQ(lines.sck.level(), c.mode >= 2 ? H : L) << "the clock back at its idle level";
}

INSTANTIATE_TEST_SUITE_P(ModesAndSizes, SsiDuplex, ::testing::ValuesIn([] {
                             std::vector<DuplexCase> cases;
                             // 4 and 16 are the smallest and largest sizes, and 5 and 11 do not
                             // fill whole nibbles or bytes. Four modes with five sizes give 20
                             // cases.
                             for (unsigned mode = 0; mode < 4; ++mode)
                                 for (const unsigned bits : {4u, 5u, 8u, 11u, 16u}) cases.push_back({mode, bits});
                             return cases;
                         }()),
                         [](const auto& info) {
                             return "Mode" + std::to_string(info.param.mode) + "Bits" + std::to_string(info.param.bits);
                         });

TEST_F(SsiFramesTest, WithSph0SsinfssRisesForOnePeriodBetweenWords) {
    configure(freescaleMode(0, 8));
    master.write(SSIDR, 0x12);
    master.write(SSIDR, 0x34);
    drain(master);
    // Each word: 2 x 8 + 2 half periods of 2 cycles with SSInFss low, then one period high.
    const std::vector<Edge> frame = lines.only('F');
    // The first word keeps SSInFss low from 0 to 36; the period high lasts until 40, and the
    // second word ends at 40 + 36 = 76.
    EXPECT_EQ(frame, (std::vector<Edge>{{0, 'F', L}, {36, 'F', H}, {40, 'F', L}, {76, 'F', H}}));
}

TEST_F(SsiFramesTest, WithSph1BackToBackWordsKeepSsinfssLowAndTheClockEven) {
    configure(freescaleMode(1, 8));
    master.write(SSIDR, 0x12);
    master.write(SSIDR, 0x34);
    drain(master);
    // The sixteenth bit is sampled at 64 and SSInFss rises a period later, at 68. A rise between
    // the words would add two more edges to this list.
    EXPECT_EQ(lines.only('F'), (std::vector<Edge>{{0, 'F', L}, {68, 'F', H}}));
    const std::vector<Cycles> rising = times(lines.only('C'), H);
    ASSERT_EQ(rising.size(), 16u);
    // The first word's last rising edge is at 2 + 4 x 7 = 30 and the second word's first at 34, so
    // the join between the words is one ordinary period.
    for (std::size_t n = 0; n < rising.size(); ++n) EXPECT_EQ(rising[n], 2 + 4 * n);
}

// The first word's bits go out at 4, 8 and so on to 32, the cycle at which SSInFss rises again for
// the second word. That word's bits then follow from 36 to 64 with no idle clock between them.
TEST_F(SsiFramesTest, TiWordsBackToBackShareTheirPulseWithTheLastBit) {
    configure(tiFrames(8));
    master.write(SSIDR, 0x12);
    master.write(SSIDR, 0x34);
    drain(master);
    // The second word's pulse comes with the first word's last bit, at half period 16.
    EXPECT_EQ(lines.only('F'), (std::vector<Edge>{{0, 'F', H}, {4, 'F', L}, {32, 'F', H}, {36, 'F', L}}));
    const std::vector<Cycles> rising = times(lines.only('C'), H);
    // The first pulse starts at 0, the sixteen bits at 4 to 64, and the edge that ends the
    // transfer is at 68. The second pulse adds no rising edge, because it shares the one at 32.
    ASSERT_EQ(rising.size(), 18u) << "one clock cycle each for both pulses, the 16 bits and the end";
    for (std::size_t n = 0; n < rising.size(); ++n) EXPECT_EQ(rising[n], 4 * n);
}

TEST_F(SsiFramesTest, AWordWrittenAfterTheFrameEndedWaitsOutSsinfssHigh) {
    configure(freescaleMode(0, 8));
    master.write(SSIDR, 0x12);
    clock.advanceByCycles(37);  // SSInFss went high at 36
    master.write(SSIDR, 0x34);
    // This brings the clock to cycle 38, inside the period from 36 to 40 in which SSInFss must
    // stay high. A word started as soon as it was written would already have pulled it low.
    clock.advanceByCycles(1);
    EXPECT_EQ(lines.fss.level(), H);
    clock.advanceByCycles(2);
    EXPECT_EQ(lines.fss.level(), L) << "one period after it rose";
}

struct PairCase {
    const char* name;
    std::uint32_t cr0;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class SsiMasterAndSlave : public SsiFramesTest, public ::testing::WithParamInterface<PairCase> {};

// Two instances of the model share the four lines, the slave with its transmit and receive pins
// crossed over to MISO and MOSI. What one puts out must be what the other samples, so this checks
// that the two roles agree in each format.
TEST_P(SsiMasterAndSlave, WordsCrossBothWays) {
    const PairCase& c = GetParam();
    Ssi slave{clock, clocks};
    const test::SlaveOnLines slaveWired(slave, lines);
    // The DSS field holds the word size less one: a field of 7 means 8 bits and a mask of 0xFF.
    const unsigned bits = (c.cr0 & SSICR0_DSS_MASK) + 1;
    const std::uint32_t mask = (1u << bits) - 1;
    slave.write(SSICPSR, 2);
    slave.write(SSICR0, c.cr0);
    // MS is set while SSE is still clear, since a running module ignores a change of it. The
    // slave's words are queued before it is enabled and before the master sends, so its first
    // reply is ready when the frame begins.
    slave.write(SSICR1, SSICR1_MS);
    const std::vector<std::uint32_t> fromSlave = {0x5A5A & mask, 0x0F0F & mask, 0x1234 & mask};
    for (const std::uint32_t w : fromSlave) slave.write(SSIDR, w);
    slave.write(SSICR1, SSICR1_MS | SSICR1_SSE);
    configure(c.cr0, 12);
    const std::vector<std::uint32_t> fromMaster = {0xA5C3 & mask, 0x8001 & mask, mask};
    for (const std::uint32_t w : fromMaster) master.write(SSIDR, w);
    drain(master);
    // Reading until RNE clears, instead of a fixed three times, lets the comparisons catch a
    // surplus word as well as a missing one.
    std::vector<std::uint32_t> atSlave, atMaster;
    while (slave.read(SSISR) & SSISR_RNE) atSlave.push_back(slave.read(SSIDR));
    while (master.read(SSISR) & SSISR_RNE) atMaster.push_back(master.read(SSIDR));
    EXPECT_EQ(atSlave, fromMaster);
    EXPECT_EQ(atMaster, fromSlave);
    EXPECT_FALSE(slave.read(SSISR) & SSISR_BSY);
    EXPECT_EQ(lines.miso.level(), Z) << "a slave no longer selected lets its output go";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SsiMasterAndSlave,
    ::testing::Values(PairCase{"Mode0Bits8", freescaleMode(0, 8)}, PairCase{"Mode1Bits16", freescaleMode(1, 16)},
                      PairCase{"Mode2Bits4", freescaleMode(2, 4)}, PairCase{"Mode3Bits12", freescaleMode(3, 12)},
                      PairCase{"TexasInstrumentsBits8", tiFrames(8)}, PairCase{"TexasInstrumentsBits16", tiFrames(16)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SsiFramesTest, ASlaveWithSodSetLeavesItsOutputAlone) {
    Ssi slave{clock, clocks};
    const test::SlaveOnLines slaveWired(slave, lines);
    // SSICPSR is left at its reset value of 0, which would keep a master from sending. The slave
    // still receives, because its bits are timed by the master's clock line and not by its own
    // divider.
    slave.write(SSICR0, freescaleMode(0, 8));
    slave.write(SSICR1, SSICR1_MS | SSICR1_SOD | SSICR1_SSE);
    // With all bits set, a slave that did drive MISO would raise it, and the master would read
    // something other than 0.
    slave.write(SSIDR, 0xFF);
    configure(freescaleMode(0, 8));
    master.write(SSIDR, 0x3C);
    drain(master);
    EXPECT_EQ(slave.read(SSIDR), 0x3Cu) << "it still receives";
    EXPECT_EQ(master.read(SSIDR), 0u) << "MISO undriven reads low";
    for (const Edge& e : lines.edges) EXPECT_NE(e.line, 'R') << "MISO changed at " << e.at;
}

TEST_F(SsiFramesTest, ASelectionEndingInsideAWordDropsIt) {
    Ssi slave{clock, clocks};
    const test::SlaveOnLines slaveWired(slave, lines);
    slave.write(SSICR0, freescaleMode(0, 8));
    slave.write(SSICR1, SSICR1_MS | SSICR1_SSE);
    // The master's lines stay idle; a probe drives the clock and frame instead.
    master.write(SSICR1, SSICR1_MS);
    // With MS set the fixture's master has released the clock and the frame, so the probe's levels
    // meet no opposing drive on these nets.
    const Net::Party probeClock = lines.sck.attach("probe"), probeFrame = lines.fss.attach("probe");
    lines.sck.set(probeClock, Drive::Low);
    lines.fss.set(probeFrame, Drive::Low);
    // Five pulses of an 8-bit word leave the slave with three bits still to come when SSInFss
    // rises.
    for (int bit = 0; bit < 5; ++bit) {
        lines.sck.set(probeClock, Drive::High);
        lines.sck.set(probeClock, Drive::Low);
    }
    EXPECT_TRUE(slave.read(SSISR) & SSISR_BSY) << "inside a word";
    lines.fss.set(probeFrame, Drive::High);
    // RNE clear means the five bits were not stored as a short word, and BSY clear that the slave
    // does not go on waiting for the other three.
    EXPECT_FALSE(slave.read(SSISR) & SSISR_RNE);
    EXPECT_FALSE(slave.read(SSISR) & SSISR_BSY);
}

}  // namespace
}  // namespace sim
