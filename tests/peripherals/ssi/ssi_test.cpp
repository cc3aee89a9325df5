// SSI model: the register contract, the FIFOs and their flags, the interrupts, the uDMA requests,
// loopback, and what keeps a frame from starting.
#include <gtest/gtest.h>

#include <vector>

#include "tests/peripherals/register_contract.h"
#include "tests/peripherals/ssi/ssi_fixture.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;
using test::freescaleMode;

TEST(SsiContractTest, RegistersOfTheBlock) {
    // SSISR and SSIRIS are not 0 at reset because an empty transmit FIFO already sets TFE and TNF
    // and raises the transmit interrupt. SSICPSR's 0xFE leaves out bit 0, in line with the rate
    // case in which 5 counts as 4.
    const ExpectedRegister rows[] = {
        {"SSICR0", 0x000, 0, 0xFFFF},
        // MS keeps its value when written with SSE set: a test of its own below.
        {"SSICR1", 0x004, 0, 0x1F, Kind::Live},
        {"SSIDR", 0x008, 0, 0, Kind::Live},
        {"SSISR", 0x00C, 0x3, 0, Kind::ReadOnly},
        {"SSICPSR", 0x010, 0, 0xFE},
        {"SSIIM", 0x014, 0, 0xF},
        {"SSIRIS", 0x018, 0x8, 0, Kind::ReadOnly},
        {"SSIMIS", 0x01C, 0, 0, Kind::ReadOnly},
        {"SSIICR", 0x020, 0, 0x3, Kind::WriteOnly},
        {"SSIDMACTL", 0x024, 0, 0x3},
        {"SSICC", 0xFC8, 0, 0xF},
        {"SSIPeriphID4", 0xFD0, 0x00, 0, Kind::ReadOnly},
        {"SSIPeriphID5", 0xFD4, 0x00, 0, Kind::ReadOnly},
        {"SSIPeriphID6", 0xFD8, 0x00, 0, Kind::ReadOnly},
        {"SSIPeriphID7", 0xFDC, 0x00, 0, Kind::ReadOnly},
        {"SSIPeriphID0", 0xFE0, 0x22, 0, Kind::ReadOnly},
        {"SSIPeriphID1", 0xFE4, 0x00, 0, Kind::ReadOnly},
        {"SSIPeriphID2", 0xFE8, 0x18, 0, Kind::ReadOnly},
        {"SSIPeriphID3", 0xFEC, 0x01, 0, Kind::ReadOnly},
        {"SSIPCellID0", 0xFF0, 0x0D, 0, Kind::ReadOnly},
        {"SSIPCellID1", 0xFF4, 0xF0, 0, Kind::ReadOnly},
        {"SSIPCellID2", 0xFF8, 0x05, 0, Kind::ReadOnly},
        {"SSIPCellID3", 0xFFC, 0xB1, 0, Kind::ReadOnly},
    };
    Clock clock;
    ChipClocks clocks{clock};
    // The check is given a way to build blocks, not one block, so it can start from reset values.
    // The lambda captures the clocks by reference, so they have to outlive the check.
    expectRegisterContract([&] { return std::make_unique<Ssi>(clock, clocks); }, rows);
}

// No nets are connected here unless a test does so itself; most words come back through loopback,
// where the block receives what it sends.
class SsiTest : public ::testing::Test {
protected:
    // A master at the fastest rate (one system clock per half period) unless told otherwise.
    void configure(std::uint32_t cr0 = freescaleMode(0, 8), std::uint32_t cr1 = SSICR1_SSE, std::uint32_t cpsdvsr = 2) {
        // SSE is cleared first because tests call this on a module that is already running, and MS
        // would then keep its old value. The divider and format follow, and the caller's SSICR1
        // goes last so that the module starts with them in place.
        ssi.write(SSICR1, 0);
        ssi.write(SSICPSR, cpsdvsr);
        ssi.write(SSICR0, cr0);
        ssi.write(SSICR1, cr1);
    }
    std::uint32_t sr() { return ssi.read(SSISR); }
    std::uint32_t ris() { return ssi.read(SSIRIS); }
    // Runs until the module has nothing left to do on the line.
    void drain() {
        // BSY is also set while words wait in the FIFO of a disabled module. Draining one would
        // use up all 10,000 cycles, so the tests enable the module before they call this.
        for (int n = 0; n < 10'000 && (sr() & SSISR_BSY); ++n) clock.advanceByCycles(1);
    }

    Clock clock;
    ChipClocks clocks{clock};
    Ssi ssi{clock, clocks};
};

TEST_F(SsiTest, StatusFlagsFollowBothFifos) {
    struct FlagCase {
        const char* when;
        std::uint32_t sr;
    };
    std::vector<FlagCase> seen;
    configure(freescaleMode(0, 8), 0);  // disabled: words wait in the FIFO
    seen.push_back({"reset", sr()});
    ssi.write(SSIDR, 0x11);
    seen.push_back({"one word queued", sr()});
    // With the 0x11 already queued, 0x21 to 0x27 make eight words, the FIFO's full depth.
    for (int n = 1; n < 8; ++n) ssi.write(SSIDR, 0x20 + n);
    seen.push_back({"eight words queued", sr()});
    ssi.write(SSIDR, 0x99);  // lost: the FIFO is full
    ssi.write(SSICR1, SSICR1_SSE | SSICR1_LBM);
    drain();
    seen.push_back({"eight words looped back", sr()});
    // This takes 0x11, the oldest word. One free place is enough to clear RFF, while RNE stays
    // set.
    ssi.read(SSIDR);
    seen.push_back({"seven words to read", sr()});
    // The second row has BSY although SSE is clear: a waiting word counts as busy. The third loses
    // TNF as well, because the FIFO is full, and the fourth finds the transmit side empty and the
    // receive side full.
    const std::vector<std::uint32_t> expected = {
        SSISR_TFE | SSISR_TNF,
        SSISR_TNF | SSISR_BSY,
        SSISR_BSY,
        SSISR_TFE | SSISR_TNF | SSISR_RNE | SSISR_RFF,
        SSISR_TFE | SSISR_TNF | SSISR_RNE,
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t n = 0; n < seen.size(); ++n) EXPECT_EQ(seen[n].sr, expected[n]) << seen[n].when;
    std::vector<std::uint32_t> words;
    while (sr() & SSISR_RNE) words.push_back(ssi.read(SSIDR));
    // The words come out in the order they were written, and the 0x99 written to the full FIFO is
    // not among them.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}));
    EXPECT_EQ(ssi.read(SSIDR), 0u) << "an empty receive FIFO reads 0";
}

TEST_F(SsiTest, LoopbackReturnsEachWordInEveryModeAndSize) {
    for (unsigned mode = 0; mode < 4; ++mode)
        for (const unsigned bits : {4u, 7u, 8u, 12u, 16u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(bits) + " bits");
            configure(freescaleMode(mode, bits), SSICR1_SSE | SSICR1_LBM);
            const std::uint32_t words[] = {0xA5C3u, 0x0001u, 0xFFFFu};
            // Words are written unmasked, so the block itself has to drop the bits above the word
            // size: 0xA5C3 comes back as 0x43 with 7 bits and as 0x5C3 with 12.
            for (const std::uint32_t w : words) ssi.write(SSIDR, w);
            drain();
            for (const std::uint32_t w : words) EXPECT_EQ(ssi.read(SSIDR), w & ((1u << bits) - 1));
            // The receive FIFO must be empty here, or the next round would read this round's
            // leftovers.
            EXPECT_FALSE(sr() & SSISR_RNE);
        }
    configure(test::tiFrames(10), SSICR1_SSE | SSICR1_LBM);
    ssi.write(SSIDR, 0x2AB);
    drain();
    EXPECT_EQ(ssi.read(SSIDR), 0x2ABu) << "TI frames";
}

TEST_F(SsiTest, AWordArrivingAtAFullReceiveFifoIsLostAndRaisesOverrun) {
    configure(freescaleMode(0, 8), SSICR1_SSE | SSICR1_LBM);
    for (int n = 0; n < 8; ++n) ssi.write(SSIDR, n);
    drain();
    // Eight words fill the FIFO exactly, which is not yet an overrun; only the ninth, 0x55, finds
    // no place.
    EXPECT_FALSE(ris() & SSIINT_ROR);
    ssi.write(SSIDR, 0x55);
    drain();
    EXPECT_TRUE(ris() & SSIINT_ROR);
    EXPECT_EQ(ssi.read(SSIDR), 0u) << "the words held stay, the new one is lost";
    ssi.write(SSIICR, SSIINT_ROR);
    EXPECT_FALSE(ris() & SSIINT_ROR);
    // The 0 read above is also what an empty FIFO returns, so it takes these seven words to prove
    // that the contents survived the overrun.
    for (int n = 1; n < 8; ++n) EXPECT_EQ(ssi.read(SSIDR), static_cast<std::uint32_t>(n));
}

TEST_F(SsiTest, FifoInterruptsFollowHalfTheFifoAndEotTheEndOfTransmission) {
    configure(freescaleMode(0, 8), SSICR1_LBM);  // disabled while the FIFO fills
    std::vector<bool> line;
    // The callback writes to the vector through a reference, so the subscription is declared after
    // it and ends first.
    const Subscription watching = ssi.interruptChanged.subscribe([&](bool high) { line.push_back(high); });
    EXPECT_EQ(ris(), SSIINT_TX) << "an empty transmit FIFO";
    ssi.write(SSIIM, SSIINT_TX | SSIINT_RX);
    EXPECT_EQ(ssi.read(SSIMIS), SSIINT_TX);
    for (int n = 0; n < 4; ++n) ssi.write(SSIDR, n);
    EXPECT_TRUE(ris() & SSIINT_TX) << "half full counts as half full or less";
    ssi.write(SSIDR, 4);
    EXPECT_FALSE(ris() & SSIINT_TX);
    // The line reports changes only. It rose when SSIIM let the pending transmit interrupt through
    // and fell with the fifth word; the four words before that changed nothing.
    EXPECT_EQ(line, (std::vector<bool>{true, false}));

    ssi.write(SSICR1, SSICR1_SSE | SSICR1_LBM);
    drain();
    EXPECT_TRUE(ris() & SSIINT_RX) << "five words received";
    ssi.read(SSIDR);
    EXPECT_TRUE(ris() & SSIINT_RX) << "four";
    ssi.read(SSIDR);
    EXPECT_FALSE(ris() & SSIINT_RX) << "three";

    // With EOT the transmit interrupt waits for the last bit to leave.
    ssi.write(SSICR1, SSICR1_SSE | SSICR1_LBM | SSICR1_EOT);
    EXPECT_TRUE(ris() & SSIINT_TX) << "idle and empty";
    // One word is well under half the FIFO, so without EOT the transmit interrupt would stay
    // raised here. That it falls shows EOT has replaced the level rule.
    ssi.write(SSIDR, 0x77);
    EXPECT_FALSE(ris() & SSIINT_TX) << "the word is on the line";
    drain();
    EXPECT_TRUE(ris() & SSIINT_TX);
}

TEST_F(SsiTest, ReceiveTimeOutAfter32QuietBitPeriodsWithDataWaiting) {
    constexpr std::uint32_t kCpsdvsr = 4;  // a bit period of 4 cycles
    configure(freescaleMode(0, 8), SSICR1_SSE | SSICR1_LBM, kCpsdvsr);
    ssi.write(SSIIM, SSIINT_RT);
    ssi.write(SSIDR, 0x42);
    drain();
    // BSY clears when SSInFss rises, a bit period after the last sample, so the word came in a
    // little before this cycle. The checks below therefore leave a margin on both sides of 32 x 4
    // = 128 cycles: nothing at 120, raised by 136.
    const Cycles received = clock.cycles();
    clock.advanceByCycles(32 * kCpsdvsr - 8);
    EXPECT_FALSE(ris() & SSIINT_RT);
    clock.advanceByCycles(16);
    EXPECT_TRUE(ris() & SSIINT_RT);
    EXPECT_TRUE(ssi.interruptAsserted());
    EXPECT_LT(clock.cycles() - received, Cycles{32 * kCpsdvsr + 16});
    ssi.write(SSIICR, SSIINT_RT);
    EXPECT_FALSE(ssi.interruptAsserted());

    // A FIFO read empty before the time-out raises nothing.
    ssi.write(SSIDR, 0x43);
    drain();
    // Two reads are needed: clearing the time-out did not remove 0x42, so it is still in the FIFO
    // ahead of 0x43. The wait that follows is 256 cycles, twice the time-out.
    ssi.read(SSIDR);
    ssi.read(SSIDR);
    clock.advanceByCycles(64 * kCpsdvsr);
    EXPECT_FALSE(ris() & SSIINT_RT);
}

TEST_F(SsiTest, DmaRequestsFollowTheFifosWhileEnabled) {
    struct Requests {
        bool txSingle, txBurst, rxSingle, rxBurst;
        bool operator==(const Requests&) const = default;
    };
    // A single request means there is room for, or data in, at least one word. A burst request
    // needs four: four free places to transmit or four words received.
    const auto now = [&] {
        return Requests{ssi.txRequest.single(), ssi.txRequest.burst(), ssi.rxRequest.single(), ssi.rxRequest.burst()};
    };
    configure(freescaleMode(0, 8), SSICR1_LBM);
    EXPECT_EQ(now(), (Requests{false, false, false, false})) << "SSIDMACTL clear";
    ssi.write(SSIDMACTL, SSIDMACTL_TXDMAE | SSIDMACTL_RXDMAE);
    EXPECT_EQ(now(), (Requests{true, true, false, false})) << "an empty transmit FIFO";
    for (int n = 0; n < 5; ++n) ssi.write(SSIDR, n);
    EXPECT_EQ(now(), (Requests{true, false, false, false})) << "three places left";
    for (int n = 5; n < 8; ++n) ssi.write(SSIDR, n);
    EXPECT_EQ(now(), (Requests{false, false, false, false})) << "full";
    ssi.write(SSICR1, SSICR1_SSE | SSICR1_LBM);
    // Stops at the cycle in which the first word arrives, while most of the others are still
    // queued. Waiting for the module to finish would skip this state, in which only the single
    // requests are up.
    for (int n = 0; n < 10'000 && ssi.receiveCount() < 1; ++n) clock.advanceByCycles(1);
    EXPECT_EQ(now(), (Requests{true, false, true, false})) << "one word in, one place out";
    drain();
    EXPECT_EQ(now(), (Requests{true, true, true, true}));
    ssi.write(SSIDMACTL, SSIDMACTL_RXDMAE);
    EXPECT_EQ(now(), (Requests{false, false, true, true})) << "TXDMAE cleared";
    EXPECT_EQ(ssi.rxRequest.interruptLine(), 0u) << "a completed transfer interrupts on the module's line";
}

TEST_F(SsiTest, WhatKeepsWordsInTheTransmitFifo) {
    struct StallCase {
        const char* name;
        std::uint32_t cr0, cr1, cpsdvsr;
    };
    // Each row spoils one setting of an otherwise working loopback. The data size field holds the
    // size less one, so 0x2 would mean 3 bits, below the minimum of 4.
    const StallCase cases[] = {
        {"SSE clear", freescaleMode(0, 8), SSICR1_LBM, 2},
        {"CPSDVSR 0", freescaleMode(0, 8), SSICR1_SSE | SSICR1_LBM, 0},
        {"reserved data size", SSICR0_FRF_MOTO | 0x2, SSICR1_SSE | SSICR1_LBM, 2},
        {"MICROWIRE", SSICR0_FRF_NMW | SSICR0_DSS_8, SSICR1_SSE | SSICR1_LBM, 2},
        {"reserved format", SSICR0_FRF_MASK | SSICR0_DSS_8, SSICR1_SSE | SSICR1_LBM, 2},
    };
    for (const StallCase& c : cases) {
        Ssi s{clock, clocks};
        s.write(SSICPSR, c.cpsdvsr);
        s.write(SSICR0, c.cr0);
        s.write(SSICR1, c.cr1);
        s.write(SSIDR, 0x5A);
        // At CPSDVSR 2 an 8-bit word takes 2 x 8 + 2 = 18 cycles, so a word that could start would
        // have come back long before this.
        clock.advanceByCycles(1000);
        EXPECT_EQ(s.transmitCount(), 1u) << c.name;
        EXPECT_EQ(s.receiveCount(), 0u) << c.name;
        EXPECT_TRUE(s.read(SSISR) & SSISR_BSY) << c.name;
    }
}

TEST_F(SsiTest, ClearingSseLetsTheWordOnTheLineFinish) {
    configure(freescaleMode(0, 8), SSICR1_SSE | SSICR1_LBM, 4);
    ssi.write(SSIDR, 0x81);
    ssi.write(SSIDR, 0x82);
    // At 4 cycles a bit the first word lasts 36 cycles, so SSE is cleared in the middle of it. LBM
    // stays set, because the rest of the word still has to loop back.
    clock.advanceByCycles(10);
    ssi.write(SSICR1, SSICR1_LBM);
    clock.advanceByCycles(1000);
    EXPECT_EQ(ssi.receiveCount(), 1u);
    EXPECT_EQ(ssi.read(SSIDR), 0x81u);
    EXPECT_EQ(ssi.transmitCount(), 1u) << "the second word waits for SSE";
    ssi.write(SSICR1, SSICR1_SSE | SSICR1_LBM);
    drain();
    EXPECT_EQ(ssi.read(SSIDR), 0x82u);
}

TEST_F(SsiTest, MsKeepsItsValueWhileTheModuleRuns) {
    configure(freescaleMode(0, 8), SSICR1_SSE);
    ssi.write(SSICR1, SSICR1_SSE | SSICR1_MS);
    EXPECT_TRUE(ssi.master());
    // The ignored MS must not show in the register either: reading SSICR1 gives SSE alone.
    EXPECT_EQ(ssi.read(SSICR1), SSICR1_SSE);
    ssi.write(SSICR1, 0);
    ssi.write(SSICR1, SSICR1_MS);
    EXPECT_FALSE(ssi.master()) << "changed while disabled";
    ssi.write(SSICR1, SSICR1_MS | SSICR1_SSE);
    EXPECT_EQ(ssi.read(SSICR1), SSICR1_MS | SSICR1_SSE);
}

TEST_F(SsiTest, TheStateReportTellsHowTheModuleIsSetUpAndWhatItHolds) {
    // SSE stays clear so that the word is still queued, and the module busy, when the report is
    // made. Mode 3 sets both SPO and SPH, and a 16 MHz source divided by 4 gives the 4,000,000
    // bits per second expected.
    configure(freescaleMode(3, 12), SSICR1_LBM, 4);
    ssi.write(SSIDR, 0x123);
    json::Object state;
    ssi.writeState(state);
    EXPECT_EQ(state.str(), R"({"enabled":false,"mode":"master","format":"freescale","spo":true,"sph":true,"bits":12,)"
                           R"("bit_rate_hz":4000000,"loopback":true,"transmit_fifo":1,"receive_fifo":0,"busy":true})");
}

struct RateCase {
    const char* name;
    std::uint32_t cpsdvsr, scr, cc;
    std::uint64_t systemHz;
    double bitCycles;  // system clock cycles per bit: CPSDVSR x (1 + SCR) x system / source
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class SsiBitRate : public SsiTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(SsiBitRate, TheClockLineRunsAtSysClkOverCpsdvsrTimesOnePlusScr) {
    const RateCase& c = GetParam();
    // The system clock is set before anything is timed, since cycles are counted in it and
    // bitCycles depends on its ratio to the source clock.
    clocks.system.set(c.systemHz);
    test::SsiLines lines(clock);
    const test::MasterOnLines wired(ssi, lines);
    ssi.write(SSICC, c.cc);
    configure(freescaleMode(0, 8, c.scr), SSICR1_SSE, c.cpsdvsr);
    EXPECT_DOUBLE_EQ(ssi.bitCycles(), c.bitCycles);
    ssi.write(SSIDR, 0xA5);
    ssi.write(SSIDR, 0x5A);
    // Two 8-bit words take 19 bit periods, nine for each and one between them with SSInFss high,
    // so 30 are enough even for the slowest setting.
    clock.advanceByCycles(static_cast<Cycles>(30 * c.bitCycles));
    std::vector<Cycles> rising;
    for (const test::Edge& e : lines.only('C'))
        if (e.level == Level::High) rising.push_back(e.at);
    ASSERT_EQ(rising.size(), 16u);
    // Each edge falls on the cycle its exact time reaches; over a word the periods add up exactly.
    for (std::size_t n = 1; n < 8; ++n)
        EXPECT_NEAR(static_cast<double>(rising[n] - rising[n - 1]), c.bitCycles, 1.0) << "bit " << n;
    // At 37.5 cycles a bit the seven periods make 262.5. Rounding each period to 38 would pass the
    // check between neighbours but give 266 here, so rounding must not add up. Only the first word
    // is measured, because SSInFss's high period lengthens the gap to the second.
    EXPECT_NEAR(static_cast<double>(rising[7] - rising[0]), 7 * c.bitCycles, 1.0);
}

// The expected values follow from the formula: 10 x (1 + 4) = 50 and 254 x (1 + 255) = 65024.
// PIOSC stays at 16 MHz while the system clock changes, so 2 x 80 / 16 = 10 and 4 x 3 x 50 / 16 =
// 37.5.
INSTANTIATE_TEST_SUITE_P(Settings, SsiBitRate,
                         ::testing::Values(RateCase{"Fastest", 2, 0, SSICC_CS_SYSPLL, 16'000'000, 2},
                                           RateCase{"Scr1", 2, 1, SSICC_CS_SYSPLL, 16'000'000, 4},
                                           RateCase{"Cpsdvsr10Scr4", 10, 4, SSICC_CS_SYSPLL, 16'000'000, 50},
                                           RateCase{"Slowest", 254, 255, SSICC_CS_SYSPLL, 16'000'000, 65024},
                                           RateCase{"OddCpsdvsrReadsEven", 5, 0, SSICC_CS_SYSPLL, 16'000'000, 4},
                                           RateCase{"SystemClockAt80MHz", 8, 0, SSICC_CS_SYSPLL, 80'000'000, 8},
                                           RateCase{"PioscWhileTheSystemRunsAt80MHz", 2, 0, SSICC_CS_PIOSC, 80'000'000,
                                                    10},
                                           RateCase{"PioscAt50MHz", 4, 2, SSICC_CS_PIOSC, 50'000'000, 37.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SsiTest, AChangeOfTheSourceClockChangesTheNextWordsRate) {
    test::SsiLines lines(clock);
    const test::MasterOnLines wired(ssi, lines);
    ssi.write(SSICC, SSICC_CS_PIOSC);
    configure(freescaleMode(0, 4), SSICR1_SSE, 2);
    EXPECT_DOUBLE_EQ(ssi.bitCycles(), 2);
    clocks.system.set(80'000'000);  // the PLL locked: PIOSC is now a fifth of the system clock
    // None of the block's registers is written after the change: it must follow the source clock
    // by itself, and the word below has to go out at the new rate.
    EXPECT_DOUBLE_EQ(ssi.bitCycles(), 10);
    const Cycles start = clock.cycles();
    ssi.write(SSIDR, 0x9);
    drain();
    // Four bits and SSInFss's period after the last: (2 x 4 + 2) half periods of 5 cycles.
    EXPECT_EQ(clock.cycles() - start, Cycles{50});
}

}  // namespace
}  // namespace sim
