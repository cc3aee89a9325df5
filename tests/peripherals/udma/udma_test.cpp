// µDMA controller on the board's chip, with the board's plain SRAM: its register contract, the
// transfer modes on software requests, UART0's transmit request feeding UARTDR, channel
// priority, request masks, the completion interrupts and the bus error.
#include "sim/peripherals/udma/udma.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/regs/memory_map.h"
#include "board/regs/scb.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "board/regs/udma.h"
#include "sim/board/board.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// The table starts on a 1 KB boundary because DMACTLBASE keeps only bits 10 and up. The primary
// structures fill its first 0x200 bytes and the alternates the next 0x200, so it ends at SRAM_BASE
// + 0x800, below the source and destination buffers.
constexpr std::uint32_t kControlTable = SRAM_BASE + 0x400;
constexpr std::uint32_t kDmaSource = SRAM_BASE + 0x1000;
constexpr std::uint32_t kDmaDestination = SRAM_BASE + 0x2000;
// Channel 9 carries UART0's transmit request under encoding 0, the reset value of its DMACHMAP1
// field, so the UART0 test writes no mapping.
constexpr std::uint32_t kUart0Tx = 9;

// One size code serves both source and destination; only the increments differ. The fields are not
// masked, so each argument must fit its field, and items must be at least 1: zero would wrap to
// all ones and spill into the neighbouring fields.
std::uint32_t controlWordOf(std::uint32_t size, std::uint32_t srcInc, std::uint32_t dstInc, std::uint32_t items,
                            std::uint32_t arbitrationLog2, std::uint32_t mode) {
    // XFERSIZE holds the item count less one and ARBSIZE a power of two: ten items with
    // arbitrationLog2 2 give XFERSIZE 9 and arbitration after every four items.
    return dstInc << DMACHCTL_DSTINC_SHIFT | size << DMACHCTL_DSTSIZE_SHIFT | srcInc << DMACHCTL_SRCINC_SHIFT |
           size << DMACHCTL_SRCSIZE_SHIFT | arbitrationLog2 << DMACHCTL_ARBSIZE_SHIFT |
           (items - 1) << DMACHCTL_XFERSIZE_SHIFT | mode;
}

// Leaves the controller enabled with its table base set, but with no channel enabled. A test then
// writes the structure, enables the channel and makes the request, in that order, and calls run()
// so that simulated time passes and the transfer happens.
struct UdmaFixture {
    Board board;
    Udma& dma = board.chip.block<Udma>("uDMA");

    UdmaFixture() {
        board.bus.write(SYSCTL_BASE + RCGCDMA, RCGCDMA_R0);
        board.bus.write(SYSCTL_BASE + RCGCUART, RCGCUART_R0);
        // The clock gates opened above take this long to settle, so the wait has to come before
        // the first access to a uDMA register.
        board.clock.advanceByCycles(SysCtl::kSettleCycles);
        reg(DMACFG, DMACFG_MASTEN);
        reg(DMACTLBASE, kControlTable);
    }
    // Registers go through the bus, as a processor access would, so clock gating and register side
    // effects apply. The overload with a value writes, the one without reads.
    void reg(std::uint32_t offset, std::uint32_t value) { board.bus.write(UDMA_BASE + offset, value); }
    std::uint32_t reg(std::uint32_t offset) { return board.bus.read(UDMA_BASE + offset); }
    // Memory is reached directly rather than over the bus, so setting up and checking a transfer
    // takes no part in the bus traffic under test.
    void poke(std::uint32_t address, std::uint32_t value, unsigned size = 4) {
        board.plainMemory.write(address, value, size);
    }
    // The result is dereferenced unchecked, so the address must lie within the plain SRAM.
    std::uint32_t peek(std::uint32_t address, unsigned size = 4) { return *board.plainMemory.read(address, size); }
    // A channel's structure (primary or alternate) for `items` items from `from` to `to`.
    void structure(unsigned channel, bool alternate, std::uint32_t from, std::uint32_t to, std::uint32_t ctl) {
        // With 16-byte structures, channel 30's alternate lies at 0x400 + 0x200 + 0x1E0, which is
        // SRAM_BASE + 0x7E0.
        const std::uint32_t at = kControlTable + (alternate ? DMAALTBASE_OFFSET : 0) + DMA_STRUCTURE_BYTES * channel;
        // The count is taken back out of the control word, so the end pointers cannot disagree
        // with XFERSIZE.
        const std::uint32_t items = ((ctl & DMACHCTL_XFERSIZE_MASK) >> DMACHCTL_XFERSIZE_SHIFT) + 1;
        // The controller wants the address of the last item, not of the first or the one past the
        // end. An increment code is also the log2 of its step in bytes, so ten words span 9 << 2 =
        // 36 bytes. The no-increment code is not a shift count and has to be handled apart: first
        // and last address are then the same.
        const auto span = [&](std::uint32_t incShift) {
            const std::uint32_t inc = (ctl >> incShift) & DMACHCTL_FIELD2;
            return inc == DMACHCTL_INC_NONE ? 0 : (items - 1) << inc;
        };
        poke(at + DMASRCENDP, from + span(DMACHCTL_SRCINC_SHIFT));
        poke(at + DMADSTENDP, to + span(DMACHCTL_DSTINC_SHIFT));
        poke(at + DMACHCTL, ctl);
    }
    // The controller writes progress back into the structure, so this shows the items left and the
    // mode after a run, not only what structure() stored.
    std::uint32_t controlWord(unsigned channel, bool alternate = false) {
        return peek(kControlTable + (alternate ? DMAALTBASE_OFFSET : 0) + DMA_STRUCTURE_BYTES * channel + DMACHCTL);
    }
    // Interrupt numbers count from the first external interrupt, while the system control space
    // counts exceptions, hence the offset.
    bool pending(unsigned irq) const { return board.scs.pending(EXC_IRQ0 + irq); }
    // The default is far longer than any software-requested transfer here needs: five bytes with
    // arbitration every two take 3 * 8 + 5 * 2 = 34 cycles.
    void run(Cycles cycles = 10'000) { board.clock.advanceByCycles(cycles); }
    void run(Time time) { board.clock.advanceBy(time); }
};

TEST(Udma, RegisterContract) {
    // Each row gives name, offset, reset value and writable bits, then the kind where it is not a
    // plain read-write register. The SET registers are marked live because their contents also
    // change through their CLR twins; the next test covers four of those pairs.
    std::vector<ExpectedRegister> rows{
        {"DMASTAT", DMASTAT, 0x001F0000, 0, Kind::ReadOnly},
        {"DMACFG", DMACFG, 0, 0, Kind::WriteOnly},
        {"DMACTLBASE", DMACTLBASE, 0, 0xFFFFFC00},
        {"DMAALTBASE", DMAALTBASE, 0x200, 0, Kind::ReadOnly},
        {"DMAWAITSTAT", DMAWAITSTAT, 0x03C3CF00, 0, Kind::ReadOnly},
        {"DMASWREQ", DMASWREQ, 0, 0, Kind::WriteOnly},
        {"DMAUSEBURSTSET", DMAUSEBURSTSET, 0, 0, Kind::Live},
        {"DMAUSEBURSTCLR", DMAUSEBURSTCLR, 0, 0, Kind::WriteOnly},
        {"DMAREQMASKSET", DMAREQMASKSET, 0, 0, Kind::Live},
        {"DMAREQMASKCLR", DMAREQMASKCLR, 0, 0, Kind::WriteOnly},
        {"DMAENASET", DMAENASET, 0, 0, Kind::Live},
        {"DMAENACLR", DMAENACLR, 0, 0, Kind::WriteOnly},
        {"DMAALTSET", DMAALTSET, 0, 0, Kind::Live},
        {"DMAALTCLR", DMAALTCLR, 0, 0, Kind::WriteOnly},
        {"DMAPRIOSET", DMAPRIOSET, 0, 0, Kind::Live},
        {"DMAPRIOCLR", DMAPRIOCLR, 0, 0, Kind::WriteOnly},
        {"DMAERRCLR", DMAERRCLR, 0, 1, Kind::WriteOneToClear},
        {"DMACHASGN", DMACHASGN, 0, 0xFFFFFFFF},
        {"DMACHIS", DMACHIS, 0, 0xFFFFFFFF, Kind::WriteOneToClear},
        {"DMACHMAP0", DMACHMAP0, 0, 0xFFFFFFFF},
        {"DMACHMAP1", DMACHMAP1, 0, 0xFFFFFFFF},
        {"DMACHMAP2", DMACHMAP2, 0, 0xFFFFFFFF},
        {"DMACHMAP3", DMACHMAP3, 0, 0xFFFFFFFF},
        {"DMAPeriphID4", DMAPeriphID4, 0x04, 0, Kind::ReadOnly},
        {"DMAPeriphID0", DMAPeriphID0, 0x30, 0, Kind::ReadOnly},
        {"DMAPeriphID1", DMAPeriphID1, 0xB2, 0, Kind::ReadOnly},
        {"DMAPeriphID2", DMAPeriphID2, 0x0B, 0, Kind::ReadOnly},
        {"DMAPeriphID3", DMAPeriphID3, 0x00, 0, Kind::ReadOnly},
        {"DMAPCellID0", DMAPCellID0, 0x0D, 0, Kind::ReadOnly},
        {"DMAPCellID1", DMAPCellID1, 0xF0, 0, Kind::ReadOnly},
        {"DMAPCellID2", DMAPCellID2, 0x05, 0, Kind::ReadOnly},
        {"DMAPCellID3", DMAPCellID3, 0xB1, 0, Kind::ReadOnly},
    };
    // Declared outside the factory below because every controller it builds refers to this clock
    // and storage, which must outlive them.
    Clock clock;
    ChipStorage storage;
    expectRegisterContract([&] { return std::make_unique<Udma>(clock, storage); }, rows);
}

// A write to either register of a pair acts only on the bits written as one, and the SET address
// reads back the combined state.
TEST(Udma, SetAndClearRegistersPairUp) {
    UdmaFixture f;
    for (const auto& [set, clear] : {std::pair{DMAUSEBURSTSET, DMAUSEBURSTCLR}, std::pair{DMAREQMASKSET, DMAREQMASKCLR},
                                     std::pair{DMAALTSET, DMAALTCLR}, std::pair{DMAPRIOSET, DMAPRIOCLR}}) {
        f.reg(set, 0x81);
        // 0x81 followed by 0x10 must read 0x91: the second write adds to the first instead of
        // replacing it.
        f.reg(set, 0x10);
        EXPECT_EQ(f.reg(set), 0x91u);
        f.reg(clear, 0x01);
        EXPECT_EQ(f.reg(set), 0x90u);
    }
    // DMAALTBASE follows the table base by 0x200, the size of the 32 primary structures: 0x7C00 +
    // 0x200 = 0x7E00.
    f.reg(DMACTLBASE, SRAM_BASE + 0x7C00);
    EXPECT_EQ(f.reg(DMAALTBASE), SRAM_BASE + 0x7E00);
}

// Memory to memory in auto mode, one software request each: item sizes and increments.
struct DmaCopyCase {
    const char* name;
    // The increments take the same codes as the size, or DMACHCTL_INC_NONE for an address that
    // stays put.
    std::uint32_t size, srcInc, dstInc, items;
    std::vector<std::uint8_t> expected;  // the destination's first bytes after
};

// Auto mode needs no further request after an arbitration, so a single write to DMASWREQ has to
// carry each case to its end.
TEST(Udma, AutoModeCopiesTheWholeTransferOnOneSoftwareRequest) {
    // Each list ends in an untouched 0xEE, which catches an item too many. Three halfwords fill
    // bytes 0 to 5; four bytes to a fixed address leave only the last, 3; and two bytes a word
    // apart land at offsets 0 and 4 with the filler intact between them.
    const DmaCopyCase cases[] = {
        {"bytes", DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, 5, {0, 1, 2, 3, 4, 0xEE}},
        {"halfwords", DMACHCTL_SIZE_16, DMACHCTL_SIZE_16, DMACHCTL_SIZE_16, 3, {0, 1, 2, 3, 4, 5, 0xEE}},
        {"words", DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, 2, {0, 1, 2, 3, 4, 5, 6, 7, 0xEE}},
        {"a fixed source", DMACHCTL_SIZE_8, DMACHCTL_INC_NONE, DMACHCTL_SIZE_8, 3, {0, 0, 0, 0xEE}},
        {"a fixed destination", DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, DMACHCTL_INC_NONE, 4, {3, 0xEE}},
        {"bytes spread a word apart",
         DMACHCTL_SIZE_8,
         DMACHCTL_SIZE_8,
         DMACHCTL_SIZE_32,
         2,
         {0, 0xEE, 0xEE, 0xEE, 1, 0xEE}},
    };
    constexpr unsigned kChannel = 30;  // the dedicated software channel
    for (const DmaCopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so that the completion flag and pending interrupt of one case
        // cannot satisfy the checks of the next.
        UdmaFixture f;
        // Each source byte holds its own offset, so a wrong address shows up as a wrong value.
        for (std::uint32_t i = 0; i < 16; ++i) {
            f.poke(kDmaSource + i, i, 1);
            f.poke(kDmaDestination + i, 0xEE, 1);
        }
        // Arbitration every 2 items: auto mode goes on regardless.
        f.structure(kChannel, false, kDmaSource, kDmaDestination,
                    controlWordOf(c.size, c.srcInc, c.dstInc, c.items, 1, DMA_MODE_AUTO));
        f.reg(DMAENASET, 1u << kChannel);
        f.reg(DMASWREQ, 1u << kChannel);
        f.run();
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(f.peek(kDmaDestination + static_cast<std::uint32_t>(i), 1), c.expected[i]) << "byte " << i;
        // The comparison covers both fields at once: the mode must be stop and XFERSIZE must have
        // run down to zero.
        EXPECT_EQ(f.controlWord(kChannel) & (DMACHCTL_XFERMODE_MASK | DMACHCTL_XFERSIZE_MASK), DMA_MODE_STOP);
        // The controller disables the channel itself when the transfer completes.
        EXPECT_EQ(f.reg(DMAENASET), 0u);
        EXPECT_EQ(f.reg(DMACHIS), 1u << kChannel);
        EXPECT_TRUE(f.pending(UDMA_SW_IRQ));
    }
}

// Ten words with arbitration every four take three requests, moving four, four and two.
TEST(Udma, BasicModeMovesOneArbitrationPerRequest) {
    UdmaFixture f;
    constexpr unsigned kChannel = 2;
    // Channel 2 has to be mapped to software for its completion to raise the software interrupt.
    // Its four-bit field starts at bit 8 of DMACHMAP0.
    f.reg(DMACHMAP0, DMACHMAP_SOFTWARE << (DMACHMAP_BITS * kChannel));
    f.structure(kChannel, false, kDmaSource, kDmaDestination,
                controlWordOf(DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, 10, 2, DMA_MODE_BASIC));
    f.reg(DMAENASET, 1u << kChannel);
    f.reg(DMASWREQ, 1u << kChannel);
    f.run();
    // Four of ten moved: six left, XFERSIZE 5.
    EXPECT_EQ(f.controlWord(kChannel),
              controlWordOf(DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, 6, 2, DMA_MODE_BASIC));
    // Items remain, so the channel must still be enabled and wait for its next request.
    EXPECT_EQ(f.reg(DMAENASET), 1u << kChannel);
    f.reg(DMASWREQ, 1u << kChannel);
    f.reg(DMASWREQ, 1u << kChannel);  // the second before the first is served counts once
    // This run takes the six remaining items down to two.
    f.run();
    f.reg(DMASWREQ, 1u << kChannel);
    f.run();
    // The third request moves the last two items, fewer than a full arbitration, and that ends the
    // transfer.
    EXPECT_EQ(f.reg(DMAENASET), 0u);
    EXPECT_TRUE(f.pending(UDMA_SW_IRQ)) << "encoding 4 is a software channel";
}

TEST(Udma, ItemsTakeTheirTimeAfterTheArbitration) {
    UdmaFixture f;
    f.structure(30, false, kDmaSource, kDmaDestination,
                controlWordOf(DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, 3, 0, DMA_MODE_AUTO));
    f.reg(DMAENASET, 1u << 30);
    f.reg(DMASWREQ, 1u << 30);
    // Three arbitrations of one item each: 8 + 2 cycles each, the completion at the third.
    f.run(2 * (Udma::kArbitrationCycles + Udma::kItemCycles) + Udma::kArbitrationCycles - 1);
    // 2 * (8 + 2) + 8 - 1 = 27 cycles have passed, one short of the end of the third arbitration.
    EXPECT_EQ(f.reg(DMACHIS), 0u);
    // At cycle 28 the third arbitration ends and completion is flagged; the last item's own two
    // cycles do not delay the flag.
    f.run(1);
    EXPECT_EQ(f.reg(DMACHIS), 1u << 30);
}

// Primary and alternate each describe half of the buffer. Finishing one makes the other current
// and leaves the channel enabled, which lets software refill the idle one.
TEST(Udma, PingPongSwitchesStructuresAtEachCompletion) {
    UdmaFixture f;
    constexpr unsigned kChannel = 30;
    // Four items with arbitration every four, so one request empties exactly one structure.
    const std::uint32_t ctl = controlWordOf(DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, 4, 2, DMA_MODE_PINGPONG);
    for (std::uint32_t i = 0; i < 8; ++i) f.poke(kDmaSource + i, 0x10 + i, 1);
    f.structure(kChannel, false, kDmaSource, kDmaDestination, ctl);
    f.structure(kChannel, true, kDmaSource + 4, kDmaDestination + 4, ctl);
    f.reg(DMAENASET, 1u << kChannel);
    f.reg(DMASWREQ, 1u << kChannel);
    f.run();
    // Bytes 0x10 to 0x13 read back as one little-endian word, the first byte lowest.
    EXPECT_EQ(f.peek(kDmaDestination), 0x13121110u);
    EXPECT_EQ(f.reg(DMAALTSET), 1u << kChannel) << "the alternate structure is next";
    // Only one structure is used up, so the channel stays enabled although DMACHIS already reports
    // a completion.
    EXPECT_EQ(f.reg(DMAENASET), 1u << kChannel);
    EXPECT_EQ(f.reg(DMACHIS), 1u << kChannel);
    f.reg(DMACHIS, 1u << kChannel);
    f.reg(DMASWREQ, 1u << kChannel);
    f.run();
    EXPECT_EQ(f.peek(kDmaDestination + 4), 0x17161514u);
    // The alternate has completed in its turn, so the selection is back at the primary.
    EXPECT_EQ(f.reg(DMAALTSET), 0u);
    EXPECT_EQ(f.controlWord(kChannel, true) & DMACHCTL_XFERMODE_MASK, DMA_MODE_STOP);
    // Neither refilled: the next request finds the primary stopped and ends the channel.
    f.reg(DMASWREQ, 1u << kChannel);
    f.run();
    EXPECT_EQ(f.reg(DMAENASET), 0u);
}

// The primary structure copies a task into the alternate structure, the alternate carries it out,
// and control returns to the primary for the next task. One software request drives the whole
// chain.
TEST(Udma, MemoryScatterGatherRunsEachTaskInTurn) {
    UdmaFixture f;
    constexpr unsigned kChannel = 30;
    constexpr std::uint32_t kTasks = SRAM_BASE + 0x3000;
    f.poke(kDmaSource, 0xAAAAAAAA);
    f.poke(kDmaSource + 4, 0xBBBBBBBB);
    // Two tasks, each one word: the first continues the gather, the last runs in auto mode.
    const std::uint32_t word = controlWordOf(DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, 1, 0, 0);
    // A task has the layout of a channel structure: source end, destination end, control word and
    // an unused word. With one item each, the end pointers are simply the addresses of the words.
    // The destinations are crossed over, so a plain block copy could not pass.
    const std::uint32_t tasks[2][4] = {{kDmaSource, kDmaDestination + 8, word | DMA_MODE_MEM_SG_ALT, 0},
                                       {kDmaSource + 4, kDmaDestination, word | DMA_MODE_AUTO, 0}};
    for (std::uint32_t t = 0; t < 2; ++t)
        for (std::uint32_t w = 0; w < 4; ++w) f.poke(kTasks + 16 * t + 4 * w, tasks[t][w]);
    const std::uint32_t alternate = kControlTable + DMAALTBASE_OFFSET + DMA_STRUCTURE_BYTES * kChannel;
    // The last word of the task list: two tasks of 16 bytes end at kTasks + 28.
    f.poke(kControlTable + DMA_STRUCTURE_BYTES * kChannel + DMASRCENDP, kTasks + 16 * 2 - 4);
    // The end pointer names the alternate's last word although eight words are moved in all: each
    // group of four has to land on that same structure, the second task replacing the first.
    f.poke(kControlTable + DMA_STRUCTURE_BYTES * kChannel + DMADSTENDP, alternate + 12);
    // Eight words make two tasks, and arbitration every four hands over exactly one whole task at
    // a time.
    f.poke(kControlTable + DMA_STRUCTURE_BYTES * kChannel + DMACHCTL,
           controlWordOf(DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, 8, 2, DMA_MODE_MEM_SG));
    f.reg(DMAENASET, 1u << kChannel);
    f.reg(DMASWREQ, 1u << kChannel);
    f.run();
    EXPECT_EQ(f.peek(kDmaDestination + 8), 0xAAAAAAAAu);
    EXPECT_EQ(f.peek(kDmaDestination), 0xBBBBBBBBu);
    // The last task's auto mode ends the chain; completion is reported for the channel as a whole.
    EXPECT_EQ(f.reg(DMAENASET), 0u);
    EXPECT_EQ(f.reg(DMACHIS), 1u << kChannel);
}

TEST(Udma, HighPriorityChannelsGoFirst) {
    for (const bool prioritised : {false, true}) {
        SCOPED_TRACE(prioritised ? "channel 5 high priority" : "no priorities");
        UdmaFixture f;
        // Both write the same byte: the channel served last leaves its value.
        f.poke(kDmaSource, 3, 1);
        // Each source byte holds the number of its channel, so the destination names the channel
        // that wrote last.
        f.poke(kDmaSource + 1, 5, 1);
        const std::uint32_t one = controlWordOf(DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, 1, 0, DMA_MODE_AUTO);
        f.structure(3, false, kDmaSource, kDmaDestination, one);
        f.structure(5, false, kDmaSource + 1, kDmaDestination, one);
        // Bits 12 and 20 start the fields of channels 3 and 5, at four bits a channel.
        f.reg(DMACHMAP0, DMACHMAP_SOFTWARE << 12 | DMACHMAP_SOFTWARE << 20);
        if (prioritised) f.reg(DMAPRIOSET, 1u << 5);
        f.reg(DMAENASET, 1u << 3 | 1u << 5);
        // A single write requests both, so they compete in the same arbitration and the order of
        // requests plays no part.
        f.reg(DMASWREQ, 1u << 3 | 1u << 5);
        f.run();
        // Without priorities the lower number goes first and channel 5 overwrites it, leaving 5.
        // With channel 5 raised it goes first, and channel 3 leaves 3.
        EXPECT_EQ(f.peek(kDmaDestination, 1), prioritised ? 3u : 5u);
    }
}

// UART0's transmitter on channel 9: each burst request (the FIFO at or below its half) moves
// four bytes to UARTDR, and the completion raises UART0's interrupt.
TEST(Udma, Uart0TransmitRequestsFeedUartdr) {
    UdmaFixture f;
    Uart& uart = f.board.uart0;
    std::string sent;
    const Subscription s =
        uart.transmitted.subscribe([&](Time, std::uint8_t b) { sent.push_back(static_cast<char>(b)); });
    const std::string text = "DMA to the UART, eighteen";
    for (std::uint32_t i = 0; i < text.size(); ++i) f.poke(kDmaSource + i, static_cast<std::uint8_t>(text[i]), 1);
    // The destination stays at UARTDR while the source advances. The 25 characters take six bursts
    // of four and a last one of a single byte.
    f.structure(kUart0Tx, false, kDmaSource, UART0_BASE + UARTDR,
                controlWordOf(DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, DMACHCTL_INC_NONE,
                              static_cast<std::uint32_t>(text.size()), 2, DMA_MODE_BASIC));
    // The divisor is 8 + 44/64 = 8.6875, so a bit lasts 16 * 8.6875 = 139 cycles and a ten-bit
    // frame 1,390. The divisor goes in before UARTLCRH, whose write makes it take effect, and the
    // UART is enabled last.
    f.board.bus.write(UART0_BASE + UARTIBRD, 8);
    f.board.bus.write(UART0_BASE + UARTFBRD, 44);
    f.board.bus.write(UART0_BASE + UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    f.board.bus.write(UART0_BASE + UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    f.reg(DMAENASET, 1u << kUart0Tx);
    // Enabling the channel is not a request: nothing may move until TXDMAE lets the UART ask.
    f.run();
    EXPECT_TRUE(sent.empty()) << "sent before the UART requested";
    f.board.bus.write(UART0_BASE + UARTDMACTL, UARTDMACTL_TXDMAE);
    f.run(milliseconds(5));
    EXPECT_EQ(sent, text);
    EXPECT_EQ(f.reg(DMAENASET), 0u);
    // A transfer requested by a peripheral completes on that peripheral's interrupt and must leave
    // the software channel's alone.
    EXPECT_TRUE(f.pending(UART0_IRQ));
    EXPECT_FALSE(f.pending(UDMA_SW_IRQ));
}

// Every other UART's transmit request on each channel the chip assigns it, under that channel's
// encoding in DMACHMAPn: the byte reaches its UARTDR, and the completion pends the UART's own
// interrupt.
TEST(Udma, EachUartsRequestsReachTheirChannelsAndCompleteOnItsInterrupt) {
    struct Case {
        unsigned uart;
        std::uint32_t base, irq;
        unsigned channel, encoding;
    };
    // UART1 and UART2 appear twice because each can be reached through two channels.
    const Case cases[] = {
        {1, UART1_BASE, UART1_IRQ, 9, 1},  {1, UART1_BASE, UART1_IRQ, 23, 0}, {2, UART2_BASE, UART2_IRQ, 1, 1},
        {2, UART2_BASE, UART2_IRQ, 13, 1}, {3, UART3_BASE, UART3_IRQ, 17, 2}, {4, UART4_BASE, UART4_IRQ, 19, 2},
        {5, UART5_BASE, UART5_IRQ, 7, 2},  {6, UART6_BASE, UART6_IRQ, 11, 2}, {7, UART7_BASE, UART7_IRQ, 21, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("UART" + std::to_string(c.uart) + " on channel " + std::to_string(c.channel));
        UdmaFixture f;
        // This replaces the whole register, so UART0's clock bit from the fixture goes off and
        // only the UART under test stays clocked.
        f.board.bus.write(SYSCTL_BASE + RCGCUART, 1u << c.uart);
        f.run(SysCtl::kSettleCycles);
        Uart& uart = f.board.chip.block<Uart>("UART" + std::to_string(c.uart));
        std::string sent;
        const Subscription s =
            uart.transmitted.subscribe([&](Time, std::uint8_t b) { sent.push_back(static_cast<char>(b)); });
        f.poke(kDmaSource, 'u', 1);
        f.structure(c.channel, false, kDmaSource, c.base + UARTDR,
                    controlWordOf(DMACHCTL_SIZE_8, DMACHCTL_SIZE_8, DMACHCTL_INC_NONE, 1, 0, DMA_MODE_BASIC));
        // Each map register holds eight channels: channel 23 is in the third, at offset 8, with
        // its field at bit 28.
        f.reg(DMACHMAP0 + 4 * (c.channel / 8), c.encoding << (DMACHMAP_BITS * (c.channel % 8)));
        f.board.bus.write(c.base + UARTIBRD, 8);
        f.board.bus.write(c.base + UARTFBRD, 44);
        f.board.bus.write(c.base + UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
        f.board.bus.write(c.base + UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
        f.reg(DMAENASET, 1u << c.channel);
        // Requests are turned on last, once the channel, its mapping and the UART are all ready.
        f.board.bus.write(c.base + UARTDMACTL, UARTDMACTL_TXDMAE);
        f.run(milliseconds(1));
        EXPECT_EQ(sent, "u");
        EXPECT_TRUE(f.pending(c.irq));
    }
}

TEST(Udma, MaskedOrSingleRequestsDoNotStartAChannel) {
    UdmaFixture f;
    // UART0's receive request on channel 8: one byte waiting is a single request, not a burst.
    f.board.bus.write(UART0_BASE + UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    f.board.bus.write(UART0_BASE + UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    f.board.bus.write(UART0_BASE + UARTDMACTL, UARTDMACTL_RXDMAE);
    // The source is a fixed address, since every read of UARTDR takes the next byte from the FIFO.
    f.structure(8, false, UART0_BASE + UARTDR, kDmaDestination,
                controlWordOf(DMACHCTL_SIZE_8, DMACHCTL_INC_NONE, DMACHCTL_SIZE_8, 4, 0, DMA_MODE_BASIC));
    // Both barriers go up before the byte arrives and come down one at a time, with a check after
    // each step.
    f.reg(DMAREQMASKSET, 1u << 8);
    f.reg(DMAUSEBURSTSET, 1u << 8);
    f.reg(DMAENASET, 1u << 8);
    // The byte is handed straight to the UART model, so no baud rate is needed. It stays in the
    // FIFO, and receiveCount() stays at 1, until the controller reads UARTDR.
    f.board.uart0.receive('a');
    f.run();
    EXPECT_EQ(f.board.uart0.receiveCount(), 1u) << "a masked request was served";
    f.reg(DMAREQMASKCLR, 1u << 8);
    f.run();
    EXPECT_EQ(f.board.uart0.receiveCount(), 1u) << "a single request was served with DMAUSEBURST set";
    // No new byte arrives here: the request lasts as long as the FIFO holds data, so lifting the
    // last barrier is enough for it to be served.
    f.reg(DMAUSEBURSTCLR, 1u << 8);
    f.run();
    EXPECT_EQ(f.board.uart0.receiveCount(), 0u);
    EXPECT_EQ(f.peek(kDmaDestination, 1), static_cast<std::uint32_t>('a'));
}

TEST(Udma, ABusErrorStopsTheChannelAndRaisesTheErrorInterrupt) {
    UdmaFixture f;
    // Records each change of the error line, so an extra or missing edge shows up as well as a
    // wrong final level.
    std::vector<bool> levels;
    const Subscription s = f.dma.errorInterrupt.subscribe([&](bool high) { levels.push_back(high); });
    const std::uint32_t word = controlWordOf(DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, DMACHCTL_SIZE_32, 1, 0, DMA_MODE_AUTO);
    const struct {
        const char* name;
        std::uint32_t from, to;
    } cases[] = {
        {"a source where nothing is", 0x30000000, kDmaDestination},
        {"a destination in flash", kDmaSource, FLASH_BASE + 0x100},
        {"a peripheral whose clock is off", kDmaSource, 0x40030000},
    };
    // One board serves every case, so each pass must end with the error cleared, and the structure
    // and enable bit are written anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        levels.clear();
        f.structure(30, false, c.from, c.to, word);
        f.reg(DMAENASET, 1u << 30);
        f.reg(DMASWREQ, 1u << 30);
        f.run();
        EXPECT_EQ(f.reg(DMAERRCLR), DMAERRCLR_ERRCLR);
        EXPECT_EQ(f.reg(DMAENASET), 0u);
        // A failed transfer disables the channel but must not count as a completion.
        EXPECT_EQ(f.reg(DMACHIS), 0u);
        EXPECT_TRUE(f.board.scs.interruptLine(UDMA_ERROR_IRQ));
        // Writing one clears the error and lowers the line, which gives exactly one rise and one
        // fall per case.
        f.reg(DMAERRCLR, DMAERRCLR_ERRCLR);
        EXPECT_EQ(levels, (std::vector<bool>{true, false}));
    }
}

}  // namespace
}  // namespace sim
