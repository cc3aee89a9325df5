// The address space as the core's loads and stores see it. Flash and SRAM are plain arrays
// reached inline (core.h); everything else comes here: the ROM, the bit-band aliases, and the
// peripheral window, dispatched by 1 KB page to the block that serves it. A block that publishes
// an image of its registers (GPIO data) has its reads served from that image, unseen by the
// model, as the chip's reads have no side effect there; every other access reaches the model at
// the cycle it happens, with the board's clock brought to that cycle first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/regs/bitband.h"
#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core.h"

namespace sim {

namespace {

constexpr std::uint32_t kPage = 1u << Core::kPageShift;
// Bit-banding gives one bit a 4-byte alias word, so a byte of SRAM takes 8 * 4 = 32 bytes of alias
// space.
constexpr std::uint32_t kSramAliasSize = Core::kSramSize * 32;
constexpr std::uint32_t kPeripheralAliasSize = PERIPHERAL_BITBAND_SPAN * 32;

// The size is expected to be a multiple of the 4096-byte alignment, as aligned_alloc asks; the
// memory belongs to the caller and is released with free.
std::uint8_t* allocatePages(std::size_t bytes) {
    void* memory = std::aligned_alloc(4096, bytes);
    if (!memory) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(memory);
}

// Junk that stands for SRAM's power-up contents; splitmix64, so a seed gives the same fill on every host.
void fillFromSeed(std::uint8_t* memory, std::size_t bytes, std::uint64_t seed) {
    // The fill goes eight bytes at a time, so `bytes` has to be a multiple of 8, or the last copy
    // would run past the end.
    for (std::size_t i = 0; i < bytes; i += sizeof(std::uint64_t)) {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::memcpy(memory + i, &z, sizeof z);
    }
}

// Sizes 1 and 2 give 0xFF and 0xFFFF; 4 is handled apart because shifting a 32-bit value by 32 is
// undefined.
std::uint32_t laneMask(unsigned size) { return size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// A store of `size` bytes at byte `offset` of a word: the word the peripheral gets.
std::uint32_t widen(std::uint32_t current, std::uint32_t offset, unsigned size, std::uint32_t value) {
    // One byte 0xAB at offset 2 gives shift 16 and mask 0x00FF0000, so it lands as 0x00AB0000 and
    // the other bytes keep `current`. With `current` 0 and a value of all ones the result is the
    // mask of the bytes stored, which modelWrite uses.
    const unsigned shift = 8 * (offset & 3);
    const std::uint32_t mask = laneMask(size) << shift;
    return (current & ~mask) | ((value << shift) & mask);
}

// The word and bit a bit-band alias address stands for, from the aliased region's base.
struct BitTarget {
    std::uint32_t word;
    std::uint32_t bit;
};
// Alias offset 0x2C (44) lies in byte 44 / 32 = 1, so the word is at 0, and the bit is 8 * 1 + 11
// % 8 = 11. Working in whole words lets both bit-band paths share one word-sized read and write.
BitTarget bitTarget(std::uint32_t aliasOffset) {
    const std::uint32_t byte = aliasOffset / 32;
    return {byte & ~3u, 8 * (byte & 3) + (aliasOffset / 4) % 8};
}

// The format must take two 32-bit values, the stored value first and the address second.
std::string hexText(const char* format, std::uint32_t value, std::uint32_t address) {
    char text[96];
    std::snprintf(text, sizeof text, format, value, address);
    return text;
}

}  // namespace

void Core::mapMemory(std::uint64_t sramSeed) {
    flash = allocatePages(kFlashSize);
    sram = allocatePages(kSramSize);
    std::memset(flash, 0xFF, kFlashSize);  // erased flash reads all ones
    fillFromSeed(sram, kSramSize, sramSeed);
}

void Core::loadImage() {
    for (const ElfImage::Segment& segment : image.segments()) {
        const auto size = static_cast<std::uint32_t>(segment.bytes.size());
        // The subtraction is unsigned, so an address below the flash base wraps to a large number
        // and one comparison checks both ends.
        std::uint8_t* target = segment.address - kFlashBase < kFlashSize ? flash + (segment.address - kFlashBase)
                                                                         : sram + (segment.address - kSramBase);
        std::memcpy(target, segment.bytes.data(), size);
    }
}

void Core::mapPeripherals() {
    pages.assign(kPeripheralWindow / kPage, Page{});
    for (std::uint32_t i = 0; i < pages.size(); ++i) {
        const std::uint32_t address = PERIPHERAL_BASE + i * kPage;
        const Bus::Region* region = board.bus.find(address);
        // A page is tied to a region only if that region holds its first and its last byte. Other
        // pages stay empty, and loadSlow and storeSlow look their addresses up on the bus one
        // access at a time.
        if (!region || !region->contains(address + kPage - 1)) continue;
        Page& page = pages[i];
        page.region = region;
        const std::span<std::uint32_t> words = region->peripheral->readImage();
        const std::uint32_t offset = address - region->base;
        const auto imageBytes = static_cast<std::uint32_t>(words.size_bytes());
        // An image may cover just the start of a region. With an image of 0x400 bytes, the page at
        // offset 0 gets all of it and the page at offset 0x400 gets none, so its reads go to the
        // model.
        if (offset < imageBytes) {
            page.image = words.data() + offset / 4;
            page.imageBytes = std::min(kPage, imageBytes - offset);
        }
    }
    scsRegion = board.bus.find(SCS_BASE);
    // The pages start with no clock state worked out, so this must follow the loop that gives them
    // their images.
    refreshClockGates();
}

// Image reads test this stored flag instead of asking the region, which keeps them short. It has
// to be refreshed whenever a block's clock is switched, or modelRead would go by the old state.
// Accesses that reach the model ask isClocked themselves.
void Core::refreshClockGates() {
    for (Page& page : pages)
        if (page.image) page.clocked = page.region->isClocked();
}

// `cycles` counts from `base`, so their sum is a board cycle; accessLag moves it back to the cycle
// of the access itself.
void Core::syncClock() { board.clock.advanceToCycle(base + cycles - accessLag); }

// A model access can schedule an event earlier than the run was planned for, so the run's ends are
// pulled in after it. With base 1000 and the next event at 1250, a chunkEnd of 400 becomes 250. An
// event at or before `base` gives 0, since the subtraction would wrap. The ends are lowered here,
// not raised.
void Core::clampToNextEvent() {
    const auto next = board.clock.nextEventCycle();
    if (!next) return;
    const std::uint64_t end = *next <= base ? 0 : *next - base;
    if (end < chunkEnd) chunkEnd = end;
    if (end < limit) limit = end;
}

// This does not return: the cause is stored first and the throw then abandons the instruction, so
// code after a call to it, or to busError, is not reached.
void Core::abort(FaultCause cause) {
    pendingFault = std::move(cause);
    throw InstructionAbort{};
}

void Core::busError(BusFault::Kind kind, bool write, std::uint32_t address, std::uint32_t value) {
    const BusFault fault{kind, write, address, value};
    board.bus.report(fault);
    // The fault is raised directly below, so a recorded one is dropped; left in place, it would be
    // raised again by the next checkModelFault, against an access that did nothing wrong.
    reportedFault.reset();
    abort({fault.describe(), CFSR_PRECISERR, address});
}

// Faults met during a model or bus call are recorded, not thrown through it, and become an abort
// here once the call is back. So this must follow directly after such a call, before its result is
// used. A denied access takes precedence and discards a reported fault.
void Core::checkModelFault() {
    if (deniedAccess) {
        deniedAccess = false;
        const std::uint32_t address = deniedAddress;
        char text[112];
        const char* block = address - SCS_BASE < SCS_SIZE ? "the system control space" : "the private peripheral bus";
        std::snprintf(text, sizeof text, "unprivileged %s %s at 0x%08X", deniedWrite ? "write to" : "read of", block,
                      address);
        reportedFault.reset();
        abort({text, CFSR_PRECISERR, address});
    }
    if (reportedFault) {
        // Copied out first, as the reset destroys the original that the message and address come
        // from.
        const BusFault fault = *reportedFault;
        reportedFault.reset();
        abort({fault.describe(), CFSR_PRECISERR, fault.address});
    }
}

// `page` is null for regions found outside the page table, whose reads then go to the model. An
// image read touches neither the clock nor the access count nor the idle probe.
std::uint32_t Core::modelRead(const Bus::Region& region, const Page* page, std::uint32_t address, unsigned size) {
    const std::uint32_t offset = address - region.base;
    if (page && page->image && (address & (kPage - 1)) < page->imageBytes) {
        // Straight from the image, as the chip's read of these registers has no side effect.
        if (!page->clocked) {
            // An image read normally leaves the clock alone, but the fault should be reported at
            // the cycle it happens.
            syncClock();
            busError(BusFault::Kind::Unclocked, false, address, 0);
        }
        const std::uint32_t word = page->image[(address & (kPage - 1)) / 4];
        return (word >> (8 * (offset & 3))) & laneMask(size);
    }
    ++peripheralAccesses;
    syncClock();
    if (!region.isClocked()) {
        ++changes;  // the fault it takes
        busError(BusFault::Kind::Unclocked, false, address, 0);
    }
    // Asked before the read, since the read itself may change the model's state, and only while
    // idle probing needs the answer.
    const bool steady = idleProbing() && region.peripheral->readIsSteady(offset & ~3u);
    const std::uint32_t word = region.peripheral->read(offset & ~3u);
    checkModelFault();
    clampToNextEvent();
    // Models work in whole words: a byte load at offset 0x11 reads the word at 0x10 and takes bits
    // 15:8 of it.
    const std::uint32_t value = (word >> (8 * (offset & 3))) & laneMask(size);
    noteModelAccess(address, value, false, steady);
    return value;
}

void Core::modelWrite(const Bus::Region& region, const Page* page, std::uint32_t address, unsigned size,
                      std::uint32_t value) {
    const std::uint32_t offset = address - region.base;
    ++peripheralAccesses;
    syncClock();
    const std::uint32_t lanes = laneMask(size);
    if (!region.isClocked()) {
        ++changes;
        busError(BusFault::Kind::Unclocked, true, address, value & lanes);
    }
    Peripheral& peripheral = *region.peripheral;
    if (page && page->image && (address & (kPage - 1)) < page->imageBytes) {
        // A narrow store to an image word reaches the model as the whole word with its other bytes as they read.
        const std::uint32_t written = widen(page->image[(address & (kPage - 1)) / 4], offset, size, value);
        // The model is asked before the write, while it still holds the state that the new value
        // is compared with.
        const bool changesNothing = idleProbing() && peripheral.writeChangesNothing(offset & ~3u, written);
        peripheral.write(offset & ~3u, written);
        checkModelFault();
        clampToNextEvent();
        noteModelAccess(address & ~3u, written, true, changesNothing);
        return;
    }
    // Only a whole-word write may be vouched for: a narrow one counts as a change.
    bool changesNothing = false;
    if (size >= 4) {
        changesNothing = idleProbing() && peripheral.writeChangesNothing(offset & ~3u, value);
        peripheral.write(offset & ~3u, value);
    } else {
        // The model gets the value in its place and a mask of the bytes stored: a halfword at
        // offset 2 comes with mask 0xFFFF0000.
        peripheral.writeLanes(offset & ~3u, widen(0, offset, size, value), widen(0, offset, size, ~0u));
    }
    checkModelFault();
    clampToNextEvent();
    noteModelAccess(address, widen(0, offset, size, value), true, changesNothing);
}

// The caller has checked that the address lies in one of the two aliases, so what is not SRAM's is
// taken as the peripherals'.
std::uint32_t Core::bitBandRead(std::uint32_t address) {
    if (address - SRAM_BITBAND_BASE < kSramAliasSize) {
        const BitTarget t = bitTarget(address - SRAM_BITBAND_BASE);
        return (readLittle<4>(sram + t.word) >> t.bit) & 1;
    }
    // A peripheral target goes through the bus as the register layer's accesses do; idle
    // skipping takes each as a change, as the bus does not ask the model to vouch for it.
    const BitTarget t = bitTarget(address - PERIPHERAL_BITBAND_BASE);
    ++peripheralAccesses;
    ++changes;
    syncClock();
    const std::uint32_t word = board.bus.read(PERIPHERAL_BASE + t.word);
    checkModelFault();
    clampToNextEvent();
    return (word >> t.bit) & 1;
}

void Core::bitBandWrite(std::uint32_t address, std::uint32_t value) {
    if (address - SRAM_BITBAND_BASE < kSramAliasSize) {
        const BitTarget t = bitTarget(address - SRAM_BITBAND_BASE);
        const std::uint32_t word = readLittle<4>(sram + t.word);
        // Only bit 0 of the stored value counts, whatever the store's size; the word's other 31
        // bits are written back as read.
        const std::uint32_t written = (word & ~(1u << t.bit)) | ((value & 1) << t.bit);
        const std::uint32_t target = kSramBase + t.word;
        ++stores;
        // The hook runs before the write, while SRAM still holds the old word.
        if (t.word - storeHookLow < storeHookSpan) noteSramStore(target, 4, written);
        writeLittle<4>(sram + t.word, written);
        return;
    }
    const BitTarget t = bitTarget(address - PERIPHERAL_BITBAND_BASE);
    ++peripheralAccesses;
    ++changes;
    syncClock();
    const std::uint32_t target = PERIPHERAL_BASE + t.word;
    const std::uint32_t word = board.bus.read(target);
    // A fault on the read must abort here, or the write below would go out with a word that was
    // not properly read.
    checkModelFault();
    board.bus.write(target, (word & ~(1u << t.bit)) | ((value & 1) << t.bit));
    checkModelFault();
    clampToNextEvent();
}

std::uint32_t Core::loadSlow(std::uint32_t address, unsigned size) {
    if (watchLoads) checkWatch(address, size, Emulator::Access::Read);
    // Comparing with kSramSize - size checks that the last byte fits too: a word is accepted up to
    // offset kSramSize - 4. Addresses below SRAM wrap and fail.
    if (address - kSramBase <= kSramSize - size) {
        std::uint32_t value = 0;
        std::memcpy(&value, sram + (address - kSramBase), size);
        return value;
    }
    if (address <= kFlashSize - size) {
        std::uint32_t value = 0;
        std::memcpy(&value, flash + address, size);
        return value;
    }
    if (address & (size - 1)) {
        // An unaligned access beyond flash and SRAM, or across their end: byte by byte.
        std::uint32_t value = 0;
        // A word starting two bytes before SRAM's end takes bits 15:0 from SRAM and looks up the
        // other two bytes on their own. Single bytes count as aligned, so the recursion stops
        // there.
        for (unsigned i = 0; i < size; ++i) value |= loadSlow(address + i, 1) << (8 * i);
        return value;
    }
    if (address - ROM_BASE < ROM_SIZE) return 0;
    if (address - SRAM_BITBAND_BASE < kSramAliasSize || address - PERIPHERAL_BITBAND_BASE < kPeripheralAliasSize)
        return bitBandRead(address);
    if (address - PERIPHERAL_BASE < kPeripheralWindow) {
        const Page& page = pages[(address - PERIPHERAL_BASE) >> kPageShift];
        if (page.region) return modelRead(*page.region, &page, address, size);
    } else if (scsRegion && scsRegion->contains(address)) {
        return modelRead(*scsRegion, nullptr, address, size);
    }
    // Reached also from inside the peripheral window, for a page that no single region fills.
    if (const Bus::Region* region = board.bus.find(address)) return modelRead(*region, nullptr, address, size);
    syncClock();
    busError(BusFault::Kind::Unmapped, false, address, 0);
}

void Core::storeSlow(std::uint32_t address, unsigned size, std::uint32_t value) {
    if (watchStores) checkWatch(address, size, Emulator::Access::Write);
    if (address - kSramBase <= kSramSize - size) {
        // Just the stores inside the hook window pay for the call, which comes before the bytes
        // change.
        if ((address - kSramBase) - storeHookLow < storeHookSpan) noteSramStore(address, size, value);
        std::memcpy(sram + (address - kSramBase), &value, size);
        return;
    }
    if (address <= kFlashSize - size)
        abort(
            {hexText("write of 0x%08X to flash at 0x%08X", value & laneMask(size), address), CFSR_PRECISERR, address});
    if (address & (size - 1)) {
        // If a later byte faults, the earlier ones have already been stored, and the fault carries
        // that byte's address.
        for (unsigned i = 0; i < size; ++i) storeSlow(address + i, 1, (value >> (8 * i)) & 0xFF);
        return;
    }
    if (address - ROM_BASE < ROM_SIZE)
        abort({hexText("write of 0x%08X to ROM at 0x%08X", value & laneMask(size), address), CFSR_PRECISERR, address});
    if (address - SRAM_BITBAND_BASE < kSramAliasSize || address - PERIPHERAL_BITBAND_BASE < kPeripheralAliasSize)
        return bitBandWrite(address, value);
    if (address - PERIPHERAL_BASE < kPeripheralWindow) {
        const Page& page = pages[(address - PERIPHERAL_BASE) >> kPageShift];
        if (page.region) return modelWrite(*page.region, &page, address, size, value);
    } else if (scsRegion && scsRegion->contains(address)) {
        return modelWrite(*scsRegion, nullptr, address, size, value);
    }
    if (const Bus::Region* region = board.bus.find(address)) return modelWrite(*region, nullptr, address, size, value);
    syncClock();
    busError(BusFault::Kind::Unmapped, true, address, value & laneMask(size));
}

void Core::noteSramStore(std::uint32_t address, unsigned size, std::uint32_t value) {
    if (idle.stage == IdleProbe::Stage::Confirm) keepOverwritten(address, size, value);
    if (watchStores) checkWatch(address, size, Emulator::Access::Write);
    // ResetISR clears the zero-initialised data, the start-up stack included: its stores there
    // are that fill, not stack use.
    if (pc - resetHandlerBase >= resetHandlerSize) noteStackWrite(address);
}

// lowWater is the lowest stack address written so far. Lowering it also shrinks the hook window,
// so further stores at or above it skip the hook.
void Core::noteStackWrite(std::uint32_t address) {
    if (!hasStack || address - stackBase >= stackBytes || (lowWater && address >= *lowWater)) return;
    lowWater = address;
    updateStoreHooks();
}

// Must be called again when watchStores, the idle stage or lowWater changes. Watching and the
// Confirm stage need the stores to the whole of SRAM. Otherwise the window is the untouched part
// of the stack: with the stack at SRAM offset 0x1000 and lowWater at offset 0x1600, it starts at
// 0x1000 and spans 0x600.
void Core::updateStoreHooks() {
    if (watchStores || idle.stage == IdleProbe::Stage::Confirm) {
        storeHookLow = 0;
        storeHookSpan = kSramSize;
    } else if (hasStack) {
        storeHookLow = stackBase - kSramBase;
        storeHookSpan = (lowWater ? *lowWater : stackBase + stackBytes) - stackBase;
    } else {
        // No offset is below a span of 0, so storeHookLow can keep its old value.
        storeHookSpan = 0;
    }
}

// Outside flash and SRAM the result is 0, which a caller cannot tell from a stored zero. The read
// goes past watchpoints and the clock.
std::uint16_t Core::fetchHalf(std::uint32_t address) const {
    std::uint16_t half = 0;
    if (address <= kFlashSize - 2)
        std::memcpy(&half, flash + address, 2);
    else if (inSram(address, 2))
        std::memcpy(&half, sram + (address - kSramBase), 2);
    return half;
}

// The word must lie wholly in flash or wholly in SRAM; anything else is nullopt, so a missing
// vector differs from one that is 0.
std::optional<std::uint32_t> Core::vectorAt(std::uint32_t address) const {
    std::uint32_t vector = 0;
    if (address <= kFlashSize - 4)
        std::memcpy(&vector, flash + address, 4);
    else if (inSram(address, 4))
        std::memcpy(&vector, sram + (address - kSramBase), 4);
    else
        return std::nullopt;
    return vector;
}

std::optional<std::uint8_t> Core::memoryByte(std::uint32_t address) const {
    if (address < kFlashSize) return flash[address];
    if (inSram(address, 1)) return sram[address - kSramBase];
    return std::nullopt;
}

// Built byte by byte, lowest address in bits 7:0, so any alignment works; one byte outside flash
// and SRAM makes the whole word nullopt.
std::optional<std::uint32_t> Core::memoryWord(std::uint32_t address) const {
    std::uint32_t word = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const auto byte = memoryByte(address + i);
        if (!byte) return std::nullopt;
        word |= std::uint32_t{*byte} << (8 * i);
    }
    return word;
}

}  // namespace sim
