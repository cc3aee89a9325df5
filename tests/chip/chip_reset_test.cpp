// A system reset leaves every block of the chip as a freshly built chip has it. Each block of the
// table is dirtied through its own registers, the chip is reset, and each block is compared with
// the same block of a new board: by what every word of its page reads and by the state the block
// declares. A block whose reset forgets something fails here, whichever block it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "sim/board/board.h"
#include "sim/peripherals/eeprom/eeprom.h"
#include "sim/peripherals/register_block.h"

namespace sim {
namespace {

constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;
constexpr std::uint32_t kAlternate = 0x5A5A5A5A;
constexpr Cycles kWhileBusy = 100;  // long enough for some events to run, short of most ending
// Between two writes: long enough for a block in a clock domain of its own to take the first.
constexpr Cycles kWriteTaken = 16;

// What a block shows: every word of its page as a read without side effects gives it, and the
// state it declares.
struct Seen {
    std::vector<std::optional<std::uint32_t>> page;
    BlockState state;
};

Seen seen(const Chip::Entry& e) {
    Seen s;
    for (std::uint32_t offset = 0; offset < e.row.size; offset += 4) s.page.push_back(e.block->peek(offset));
    e.block->addState(s.state);
    return s;
}

// Sets every bit a block's registers take, in two patterns, and reads every word of its page.
void dirty(Board& board) {
    for (GpioPort* port : board.gpioPorts()) port->write(GPIOLOCK, GPIO_LOCK_KEY);  // the commit-protected bits too
    for (const std::uint32_t pattern : {kAllOnes, kAlternate, kAllOnes}) {
        for (const Chip::Entry& e : board.chip.blocks()) {
            if (!e.modelled()) continue;  // a stand-in holds nothing, and only counts the accesses
            if (const auto* table = dynamic_cast<const RegisterBlock*>(e.block.get())) {
                for (const Register& r : table->registerTable().registers()) {
                    e.block->write(r.offset, pattern);
                    board.clock.advanceByCycles(kWriteTaken);
                }
            } else {
                for (std::uint32_t offset = 0; offset < e.row.size; offset += 4) e.block->write(offset, pattern);
            }
        }
        board.uart0.receive('x');
        board.clock.advanceByCycles(kWhileBusy);
    }
    for (const Chip::Entry& e : board.chip.blocks())
        if (e.modelled())
            for (std::uint32_t offset = 0; offset < e.row.size; offset += 4) e.block->read(offset);
}

std::string differences(const Seen& got, const Seen& expected) {
    std::string text;
    for (std::size_t word = 0; word < got.page.size(); ++word)
        if (got.page[word] != expected.page[word]) text += " +" + std::to_string(4 * word);
    for (std::size_t i = 0; i < got.state.size() && i < expected.state.size(); ++i)
        if (got.state[i] != expected.state[i]) text += " " + got.state[i].first;
    if (got.state.size() != expected.state.size()) text += " (state of another length)";
    return text;
}

TEST(ChipReset, EveryBlockLeavesResetAsANewChipHasIt) {
    Board used;
    used.bus.setStrict(false);
    dirty(used);
    Board fresh;
    const auto& blocks = used.chip.blocks();
    ASSERT_EQ(blocks.size(), fresh.chip.blocks().size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].modelled())
            EXPECT_NE(differences(seen(blocks[i]), seen(fresh.chip.blocks()[i])), "")
                << blocks[i].row.name << ": dirtying it changed nothing, so its reset is not tried";

    used.resetChip(ResetCause::External);
    // What a reset keeps, as the chip does without power: the EEPROM and the committed flash
    // registers. The new board is given the same, so that only the reset's own work is compared.
    fresh.chip.block<sim::Eeprom>("EEPROM").restore(used.chip.block<sim::Eeprom>("EEPROM").contents());
    fresh.chip.storage.protection.restore(used.chip.storage.protection.committed());
    // RESC gathers the causes of the resets since software last cleared it
    // (tests/peripherals/sysctl/sysctl_test.cpp has them): cleared on both, the rest must agree.
    used.sysctl.write(RESC, 0);
    fresh.sysctl.write(RESC, 0);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(differences(seen(blocks[i]), seen(fresh.chip.blocks()[i])), "")
            << blocks[i].row.name << " keeps state over a reset";
}

}  // namespace
}  // namespace sim
