// Checks on the built firmware images: vector table, memory layout, link symbols, and the code
// whose exact form the system relies on (the busy-wait loop and the start-up's fill loop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "board/busy_wait.h"
#include "board/regs/cpacr.h"
#include "board/regs/memory_map.h"
#include "board/startup_stack.h"
#include "image_facts.h"
#include "loop_analysis.h"

namespace image {
namespace {

constexpr std::uint32_t kSramBudget = 4 * 1024;  // the LED programs' SRAM
constexpr std::uint32_t kVtableAddress = 0x20000800;
// A Cortex-M vector table must be aligned to its size rounded up to a power of two: 155 slots of 4
// bytes are 620 bytes, so 1024.
constexpr std::uint32_t kVtableExtent = 1024;
constexpr std::uint32_t kVectorCount = 155;

constexpr const char* kBusyWait = "_Z19busyWaitMillisecondv";  // busyWaitMillisecond()

// Slots the chip reserves; every other slot from 4 on holds IntDefaultHandler.
const std::set<std::uint32_t> kReservedSlots = [] {
    // These 17 slots and the 20 from 88 to 107 make the 37 that the slot test counts.
    std::set<std::uint32_t> slots{7, 8, 9, 10, 13, 57, 58, 68, 69, 80, 81, 82, 83, 123, 124, 130, 131};
    for (std::uint32_t s = 88; s <= 107; ++s) {
        slots.insert(s);
    }
    return slots;
}();

// A variable in the initialised data and the word the flash image must hold for it.
struct InitialWord {
    const char* symbol;
    std::uint32_t value;
};

// What differs between the images. The name is the stem of the .elf and .bin files and also the
// suffix of the test's name, so it must be unique and made of letters, digits and underscores.
struct ImageCase {
    const char* name;
    bool hasVtable;
    std::vector<InitialWord> initialData;  // variables that start non-zero
    bool busyWaits = true;                 // links the busy-wait millisecond
    std::uint32_t sramBudget = kSramBudget;
};

// GoogleTest finds this by argument-dependent lookup and shows the image's name in a failure
// instead of the bytes of the struct.
void PrintTo(const ImageCase& image, std::ostream* os) { *os << image.name; }

const ImageCase kImages[] = {
    {"sample", false, {{"delay", 1000}}},
    {"vtable_layout", true, {{"marker", 1234}}},
    {"lumapad", true, {{"delay", 1000}, {"TCB_Size", 12}}},
    {"lumaterm", true, {{"delay", 1000}, {"TCB_Size", 12}}},
    // thermal waits on the sensor and the console, not in busy-wait milliseconds, and its frame
    // buffers alone take some 5 KB.
    {"thermal", true, {{"check", 46000}}, false, SRAM_SIZE},
};

class ImageCheck : public testing::TestWithParam<ImageCase> {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so facts() is not called
    // with facts_ still null.
    void SetUp() override {
        const auto elf = std::filesystem::path(FIRMWARE_DIR) / (std::string(GetParam().name) + ".elf");
        ASSERT_TRUE(std::filesystem::exists(elf)) << elf << " is missing: build the firmware first";
        try {
            facts_ = &factsOf(GetParam().name);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }

    const ImageFacts& facts() const { return *facts_; }
    // The table starts at address 0, so slot n is the word at n * 4: slot 46 is at 184.
    std::uint32_t slot(std::uint32_t n) const { return facts().word(n * 4); }

private:
    const ImageFacts* facts_ = nullptr;
};

TEST_P(ImageCheck, VectorTableIsAloneAtFlashAddressZero) {
    const Section* vectors = facts().section(".intvecs");
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(vectors->address, 0u);
    EXPECT_EQ(vectors->size, kVectorCount * 4);
    EXPECT_EQ(vectors->type, "PROGBITS");
    EXPECT_EQ(facts().address("g_pfnVectors"), 0u);
    EXPECT_EQ(facts().symbol("g_pfnVectors")->size, kVectorCount * 4);
}

TEST_P(ImageCheck, FirstSlotsHoldStackEndAndHandlers) {
    const auto stack = facts().symbol("pui32Stack");
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->size, STARTUP_STACK_BYTES);
    // The stack grows downwards, so the initial stack pointer is the address just past the array,
    // not its start.
    EXPECT_EQ(slot(0), stack->value + STARTUP_STACK_BYTES);
    EXPECT_EQ(slot(0) % 8, 0u) << "the stack pointer must start 8-byte aligned";
    // Bit 0 of a handler's entry selects Thumb state. A Cortex-M core faults on an entry without
    // it, so the symbol's address alone would be wrong.
    EXPECT_EQ(slot(1), facts().address("ResetISR") | kThumb);
    EXPECT_EQ(slot(2), facts().address("NmiSR") | kThumb);
    EXPECT_EQ(slot(3), facts().address("FaultISR") | kThumb);
}

TEST_P(ImageCheck, ReservedSlotsAreZeroAndAllOthersGoToIntDefaultHandler) {
    const std::uint32_t handler = facts().address("IntDefaultHandler") | kThumb;
    // Used in failure messages alone; a slot without a name here is checked just the same.
    const std::map<std::uint32_t, const char*> named{{15, "SysTick"},     {16, "GPIO Port A"}, {17, "GPIO Port B"},
                                                     {18, "GPIO Port C"}, {19, "GPIO Port D"}, {20, "GPIO Port E"},
                                                     {21, "UART0"},       {46, "GPIO Port F"}};
    // Slots 0 to 3 hold the stack end and the handlers of their own, which the test before this
    // one checks.
    for (std::uint32_t n = 4; n < kVectorCount; ++n) {
        const auto name = named.contains(n) ? named.at(n) : "";
        if (kReservedSlots.contains(n)) {
            EXPECT_EQ(slot(n), 0u) << "reserved slot " << n;
        } else {
            EXPECT_EQ(slot(n), handler) << "slot " << n << " " << name;
        }
    }
    EXPECT_EQ(kReservedSlots.size(), 37u);
}

// The simulator and a debugger tell the handlers apart by address: none may be folded into another.
TEST_P(ImageCheck, HandlersAreDistinctEndlessLoops) {
    std::set<std::uint32_t> addresses;
    for (const char* name : {"NmiSR", "FaultISR", "IntDefaultHandler"}) {
        const auto code = facts().function(name);
        ASSERT_FALSE(code.empty()) << name;
        // A first instruction that branches to its own address is the whole loop, so nothing runs
        // before the handler settles there.
        EXPECT_EQ(branchTarget(code.front()), code.front().address) << name << " must branch to itself";
        EXPECT_TRUE(code.front().mnemonic == "b" || code.front().mnemonic == "b.n") << name;
        addresses.insert(facts().address(name));
    }
    addresses.insert(facts().address("ResetISR"));
    // The three loops have identical code, which a linker may merge. The set drops duplicates, so
    // two handlers at one address would leave fewer than four.
    EXPECT_EQ(addresses.size(), 4u);
}

TEST_P(ImageCheck, LinkSymbolsAreWordAlignedAndBoundTheData) {
    for (const char* name : {"__data_load__", "__data_start__", "__data_end__", "__bss_start__", "__bss_end__"}) {
        EXPECT_EQ(facts().address(name) % 4, 0u) << name;
    }
    const Section* data = facts().section(".data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->address, SRAM_BASE);
    EXPECT_EQ(facts().address("__data_start__"), SRAM_BASE);
    EXPECT_EQ(facts().address("__data_end__"), data->address + data->size);

    // The initialised data is loaded from its image in flash, right after code and constants.
    bool found = false;
    for (const Segment& s : facts().loadSegments()) {
        // The segment that runs at the start of SRAM is the initialised data: its virtual address
        // is where the program uses it, its physical address where it is stored in flash.
        if (s.virtualAddress == SRAM_BASE) {
            found = true;
            EXPECT_EQ(s.physicalAddress, facts().address("__data_load__"));
            EXPECT_EQ(s.fileSize, data->size);
        }
    }
    EXPECT_TRUE(found) << "no load segment for the initialised data";
    EXPECT_LT(facts().address("__data_load__"), 256u * 1024);

    const Section* bss = facts().section(".bss");
    ASSERT_NE(bss, nullptr);
    // NOBITS means the file holds no bytes for the section, so its zeros have to come from the
    // start-up's fill loop.
    EXPECT_EQ(bss->type, "NOBITS");
    EXPECT_LE(facts().address("__bss_start__"), facts().address("__bss_end__"));
    EXPECT_EQ(facts().address("__bss_end__"), bss->address + bss->size);
}

TEST_P(ImageCheck, StackLiesInsideTheZeroInitialisedData) {
    const std::uint32_t stack = facts().address("pui32Stack");
    EXPECT_GE(stack, facts().address("__bss_start__"));
    EXPECT_LE(stack + STARTUP_STACK_BYTES, facts().address("__bss_end__"));
}

// All three symbols at the same address leave a heap of zero bytes.
TEST_P(ImageCheck, HeapIsEmptyAtTheEndOfTheZeroInitialisedData) {
    const std::uint32_t end = facts().address("__bss_end__");
    for (const char* name : {"end", "__heap_start__", "__heap_end__"}) {
        EXPECT_EQ(facts().address(name), end) << name;
    }
}

TEST_P(ImageCheck, VtableSitsOnItsKilobyteOrIsAbsent) {
    const Section* vtable = facts().section(".vtable");
    if (GetParam().hasVtable) {
        ASSERT_NE(vtable, nullptr);
        EXPECT_EQ(vtable->address, kVtableAddress);
        // The remainder test accepts any multiple of 1024, not just 1024 itself.
        EXPECT_EQ(vtable->alignment % kVtableExtent, 0u);
        EXPECT_LE(vtable->size, kVtableExtent);
        // The table's kilobyte is kept free on both sides: the initialised data ends at or before
        // 0x20000800 and the zero-initialised data starts at or after 0x20000C00.
        EXPECT_GE(facts().address("__bss_start__"), kVtableAddress + kVtableExtent);
        EXPECT_LE(facts().address("__data_end__"), kVtableAddress);
    } else {
        EXPECT_EQ(vtable, nullptr);
        // With nothing between them, the zero-initialised data follows the initialised data
        // up to the alignment of its first variable.
        EXPECT_LT(facts().address("__bss_start__") - facts().address("__data_end__"), 8u);
    }
}

TEST_P(ImageCheck, UsesLessSramThanItsBudget) {
    // Measures up to the highest end of any allocated section in SRAM, so gaps count as used.
    // Starting from SRAM_BASE gives 0 for an image with nothing there. With a vtable the
    // zero-initialised data starts 3 KB up, which leaves it less than 1 KB of the 4 KB budget.
    std::uint32_t top = SRAM_BASE;
    for (const Section& s : facts().sections()) {
        if (s.flags.find('A') != std::string::npos && s.address >= SRAM_BASE) {
            top = std::max(top, s.address + s.size);
        }
    }
    EXPECT_LT(top - SRAM_BASE, GetParam().sramBudget);
}

// The .bin that gets flashed starts with the vector table and carries the initial data values
// at __data_load__, where the reset handler copies them from.
TEST_P(ImageCheck, FlashImageHoldsVectorsAndInitialData) {
    const auto bin = std::filesystem::path(FIRMWARE_DIR) / (std::string(GetParam().name) + ".bin");
    std::ifstream in(bin, std::ios::binary);
    ASSERT_TRUE(in) << bin << " is missing";
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Puts a little-endian word together from the file, whose offsets are taken as flash
    // addresses: bytes 00 02 00 20 give 0x20000200. The top byte is cast first because shifting it
    // by 24 as an int could reach the sign bit. The index is not checked here.
    const auto wordAt = [&](std::uint32_t addr) {
        return bytes[addr] | bytes[addr + 1] << 8 | bytes[addr + 2] << 16 |
               static_cast<std::uint32_t>(bytes[addr + 3]) << 24;
    };
    const std::uint32_t load = facts().address("__data_load__");
    const std::uint32_t dataBytes = facts().address("__data_end__") - facts().address("__data_start__");
    // Must be fatal and come before the reads below, since wordAt would otherwise run past the end
    // of a short file.
    ASSERT_GE(bytes.size(), load + dataBytes);
    for (std::uint32_t n = 0; n < kVectorCount; ++n) {
        EXPECT_EQ(wordAt(n * 4), slot(n)) << "slot " << n;
    }
    for (const InitialWord& w : GetParam().initialData) {
        const std::uint32_t addr = facts().address(w.symbol);
        // A variable keeps its offset when its address changes from SRAM to flash: one 8 bytes
        // past __data_start__ has its initial value 8 bytes past __data_load__.
        EXPECT_EQ(wordAt(load + (addr - facts().address("__data_start__"))), w.value) << w.symbol;
    }
}

TEST_P(ImageCheck, BusyWaitCountsInARegisterForExactlyItsIterations) {
    // An image listed without the busy-wait must not contain it. If it starts to, this fails until
    // its entry in kImages is changed, so the loop cannot go unchecked.
    if (!GetParam().busyWaits) {
        EXPECT_FALSE(facts().symbol(kBusyWait)) << "linked, so it must be checked";
        return;
    }
    const auto code = facts().function(kBusyWait);
    const auto loops = loopsIn(code);
    // Fatal, because front() below needs a loop, and a second loop would add time that the pass
    // count leaves out.
    ASSERT_EQ(loops.size(), 1u) << "busyWaitMillisecond must be one loop";
    const Loop& loop = loops.front();
    for (const Instruction& i : loop.body) {
        EXPECT_FALSE(accessesMemory(i)) << "memory access in the loop: " << i.mnemonic << " " << i.operands;
    }
    // The emulator's timing and the host model take an iteration as three instructions.
    EXPECT_EQ(loop.body.size(), 3u);

    std::string why;
    // Works out the number of passes from the instructions themselves; when it cannot, the result
    // is empty and the failure prints the reason left in why.
    const auto counting = runCountingLoop(code, loop, why);
    ASSERT_TRUE(counting) << why;
    // The delay is passes times cycles per pass, so even one pass more or less changes the
    // millisecond.
    EXPECT_EQ(counting->passes, kBusyWaitIterations);
    EXPECT_TRUE(counting->counter.starts_with("r")) << counting->counter;
}

// The stack lies inside the region the fill loop clears, so that loop must keep pointer, limit
// and zero in registers, store nothing but the zero, and nothing may be pushed before it.
TEST_P(ImageCheck, StartupFillLoopStoresOnlyARegisterHoldingZero) {
    const auto code = facts().function("ResetISR");
    const std::uint32_t head = facts().address("zero_loop");
    const Loop* fill = nullptr;
    const auto loops = loopsIn(code);
    for (const Loop& loop : loops) {
        // The loop is picked by its label's address, since ResetISR also holds the copy loop.
        if (loop.head == head) {
            fill = &loop;
        }
    }
    ASSERT_NE(fill, nullptr) << "no loop back to zero_loop";

    // Goes through the instructions in address order and stops at the loop's head, so it covers
    // what stands before the loop.
    for (const Instruction& i : code) {
        if (i.address >= head) {
            break;
        }
        // A push does not list sp among its operands, so it is matched by name; other uses of the
        // stack show up through the register list.
        const auto regs = registers(i);
        EXPECT_FALSE(i.mnemonic.starts_with("push") || i.mnemonic.starts_with("stm") ||
                     std::find(regs.begin(), regs.end(), "sp") != regs.end())
            << "stack use before the fill loop: " << i.mnemonic << " " << i.operands;
    }

    std::vector<const Instruction*> stores;
    for (const Instruction& i : fill->body) {
        // A memory access that is not a store is a load here. One inside the loop would mean that
        // a pointer, limit or zero is kept in memory, perhaps on the stack being cleared.
        EXPECT_FALSE(accessesMemory(i) && !i.mnemonic.starts_with("str")) << "load in the fill loop: " << i.mnemonic;
        if (i.mnemonic.starts_with("str")) {
            stores.push_back(&i);
        }
    }
    ASSERT_EQ(stores.size(), 1u);
    const auto storeRegs = registers(*stores.front());
    // The two registers are the stored value and the base address, in that order: str r2, [r0], #4
    // gives r2 and r0. A third would be an index register, and the roles below would not hold.
    ASSERT_EQ(storeRegs.size(), 2u) << stores.front()->operands;
    const std::string& zero = storeRegs[0];
    const std::string& pointer = storeRegs[1];
    // Looks for the last instruction before the loop that sets the register, so an earlier use of
    // it for something else does not matter.
    const auto zeroSet = lastWrite(code, head, zero);
    ASSERT_TRUE(zeroSet) << zero << " is not set before the fill loop";
    EXPECT_EQ(movedImmediate(*zeroSet), 0) << zeroSet->mnemonic << " " << zeroSet->operands;
    for (const Instruction& i : fill->body) {
        // Compares addresses, not contents, to skip the store itself, which names the zero
        // register first without changing it.
        if (&i != stores.front()) {
            const auto regs = registers(i);
            // The first register is taken as the destination. A compare is let through because it
            // names a register first but writes only the flags.
            EXPECT_TRUE(regs.empty() || regs.front() != zero || i.mnemonic.starts_with("cmp"))
                << zero << " changes inside the fill loop: " << i.mnemonic << " " << i.operands;
        }
    }

    // Pointer and limit start at the bounds of the zero-initialised data.
    const auto literalValue = [&](const std::string& reg) -> std::optional<std::uint32_t> {
        // Follows the bound in two steps: the last instruction to set the register before the
        // loop, then the literal pool word it loads from. If either step finds nothing the result
        // is empty, which equals no address, so the comparison fails.
        const auto set = lastWrite(code, head, reg);
        const auto pool = set ? literalAddress(*set) : std::nullopt;
        return pool ? std::optional(facts().word(*pool)) : std::nullopt;
    };
    EXPECT_EQ(literalValue(pointer), facts().address("__bss_start__"));
    std::optional<std::string> limit;
    for (const Instruction& i : fill->body) {
        const auto regs = registers(i);
        // The pointer has to be the first operand, because the other register is then the limit.
        if (i.mnemonic.starts_with("cmp") && regs.size() == 2 && regs[0] == pointer) {
            limit = regs[1];
        }
    }
    ASSERT_TRUE(limit) << "the fill loop does not compare its pointer with a register";
    EXPECT_EQ(literalValue(*limit), facts().address("__bss_end__"));
}

// An empty region is neither copied nor cleared, and the word at an end symbol is never written:
// each start-up loop compares its pointer with its limit, and leaves once it is at or past it,
// before it stores anything.
TEST_P(ImageCheck, StartupLoopsTestTheirBoundsBeforeEachStore) {
    const auto loops = loopsIn(facts().function("ResetISR"));
    for (const char* label : {"copy_loop", "zero_loop"}) {
        SCOPED_TRACE(label);
        const std::uint32_t head = facts().address(label);
        const auto loop = std::find_if(loops.begin(), loops.end(), [head](const Loop& l) { return l.head == head; });
        ASSERT_NE(loop, loops.end()) << "no loop back to its label";
        ASSERT_GE(loop->body.size(), 3u);
        // With the compare and the exit as the first two instructions, no store can come before
        // the test. For an empty region the pointer equals the limit at once and the branch is
        // taken; for 8 bytes the loop stores at offsets 0 and 4 and leaves at 8.
        const Instruction& compare = loop->body[0];
        const Instruction& exit = loop->body[1];
        // The condition is an unsigned "at or past", so a pointer beyond the limit also leaves,
        // where a test for equality would run on.
        EXPECT_TRUE(compare.mnemonic.starts_with("cmp")) << compare.mnemonic << " " << compare.operands;
        // objdump names "branch if higher or same" bcs.
        EXPECT_TRUE(exit.mnemonic.starts_with("bcs") || exit.mnemonic.starts_with("bhs")) << exit.mnemonic;
        // An instruction without a branch target counts as 0, which cannot lie past the loop, so
        // it fails too.
        EXPECT_GT(branchTarget(exit).value_or(0), loop->body.back().address) << "the branch must leave the loop";
    }
}

// Floating-point instructions fault until CPACR grants access to coprocessors 10 and 11, so the
// start-up must load the register's address, set the bits and store them before main runs.
TEST_P(ImageCheck, StartupEnablesTheFpuBeforeCallingMain) {
    const auto code = facts().function("ResetISR");
    const std::uint32_t main = facts().address("main");
    // The size of the code stands for "not found". The three assertions after the loop need the
    // call to be inside the code and the others in order before it, so a missing step fails as
    // well as a misplaced one.
    std::size_t cpacrLoad = code.size(), grant = code.size(), call = code.size();
    for (std::size_t n = 0; n < code.size(); ++n) {
        const Instruction& i = code[n];
        // Recognises the load by the word in the literal pool, so it does not matter which
        // register receives the address.
        if (const auto pool = literalAddress(i); pool && facts().word(*pool) == CPACR) {
            cpacrLoad = n;
        }
        // The listing writes the immediate in decimal, as to_string does, so the two texts can be
        // compared.
        if (i.mnemonic.starts_with("orr") &&
            i.operands.ends_with("#" + std::to_string(CPACR_CP10_FULL | CPACR_CP11_FULL))) {
            grant = n;
        }
        if (i.mnemonic == "bl" && branchTarget(i) == main) {
            call = n;
        }
    }
    ASSERT_LT(call, code.size()) << "ResetISR does not call main";
    ASSERT_LT(cpacrLoad, grant);
    ASSERT_LT(grant, call);

    // The granted value goes back to CPACR before the call.
    const std::string value = registers(code[grant]).front();
    const std::string cpacr = registers(code[cpacrLoad]).front();
    bool written = false;
    for (std::size_t n = grant + 1; n < call; ++n) {
        // The store must name exactly these two registers, value first. Once one is found, written
        // stays true for the rest of the scan.
        written = written ||
                  (code[n].mnemonic.starts_with("str") && registers(code[n]) == std::vector<std::string>{value, cpacr});
    }
    EXPECT_TRUE(written) << "no store of " << value << " to CPACR through " << cpacr;
}

// Runs each check once per image, with the image's name as the last part of the test's name, so a
// failure or a filter points to one image.
INSTANTIATE_TEST_SUITE_P(Images, ImageCheck, testing::ValuesIn(kImages),
                         [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace image
