// Flash, SRAM and the peripheral pages as Unicorn sees them, and the hooks on them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint32_t kUnicornPage = 0x400;  // Unicorn's ARM page size: mappings come in 1 KB steps

std::uint8_t* allocatePages(std::size_t bytes) {
    void* memory = std::aligned_alloc(4096, bytes);
    if (!memory) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(memory);
}

// Junk that stands for SRAM's power-up contents; splitmix64, so a seed gives the same fill on every host.
void fillFromSeed(std::uint8_t* memory, std::size_t bytes, std::uint64_t seed) {
    for (std::size_t i = 0; i < bytes; i += sizeof(std::uint64_t)) {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::memcpy(memory + i, &z, sizeof z);
    }
}

std::uint32_t laneMask(unsigned size) { return size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// A store of `size` bytes at byte `offset` of a word: the word the peripheral gets.
std::uint32_t widen(std::uint32_t current, std::uint32_t offset, unsigned size, std::uint64_t value) {
    const unsigned shift = 8 * (offset & 3);
    const std::uint32_t mask = laneMask(size) << shift;
    return (current & ~mask) | ((static_cast<std::uint32_t>(value) << shift) & mask);
}

bool onFlashWrite(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t value, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    char text[96];
    std::snprintf(text, sizeof text, "write of 0x%08X to flash at 0x%08X", static_cast<std::uint32_t>(value),
                  static_cast<std::uint32_t>(address));
    core.pendingFault = FaultCause{text, CFSR_PRECISERR, static_cast<std::uint32_t>(address)};
    return false;
}

bool onSramWrite(uc_engine*, uc_mem_type, std::uint64_t address, int size, std::int64_t value, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    core.noteSramStore(static_cast<std::uint32_t>(address), static_cast<unsigned>(size),
                       static_cast<std::uint64_t>(value));
    core.noteStore(static_cast<std::uint32_t>(address));
    return true;  // the store goes ahead
}

// Anything outside flash, SRAM and the bus's pages: reported on the bus as nothing serving it.
bool onUnmapped(uc_engine*, uc_mem_type type, std::uint64_t address, int, std::int64_t value, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const bool write = type == UC_MEM_WRITE_UNMAPPED;
    const auto where = static_cast<std::uint32_t>(address);
    try {
        core.syncClock();
        core.board.bus.report({BusFault::Kind::Unmapped, write, where, write ? static_cast<std::uint32_t>(value) : 0});
    } catch (...) {
        core.fail(std::current_exception());
    }
    if (type == UC_MEM_FETCH_UNMAPPED) {
        char text[80];
        std::snprintf(text, sizeof text, "instruction fetch from unmapped address 0x%08X", where);
        core.pendingFault = FaultCause{text, CFSR_IBUSERR, std::nullopt};
    }
    return false;
}

// Counts a peripheral access and brings the clock to its time; when the block's clock is off the
// access is reported on the bus (a fault follows) and must not reach the model.
bool admitAccess(Emulator::Impl& core, const Bus::Region& region, std::uint32_t address, bool write,
                 std::uint32_t value) {
    ++core.peripheralAccesses;
    core.syncClock();
    if (region.isClocked()) return true;
    ++core.changes;  // the fault it takes
    core.board.bus.report({BusFault::Kind::Unclocked, write, address, value});
    return false;
}

bool onImageWrite(uc_engine*, uc_mem_type, std::uint64_t address, int size, std::int64_t value, void* user) {
    auto& page = *static_cast<Emulator::Impl::ImagePage*>(user);
    auto& core = *page.core;
    const auto where = static_cast<std::uint32_t>(address);
    const std::uint32_t offset = where - page.region->base;
    try {
        if (!admitAccess(core, *page.region, where, true, static_cast<std::uint32_t>(value))) return false;
        // An earlier word of the same instruction (STM, STRD) has landed raw by now: put the
        // model's value back first, as this write may change that word in the image once more.
        core.restoreImageWords();
        std::uint32_t& word = page.image[offset / 4];
        const std::uint32_t written = widen(word, offset, static_cast<unsigned>(size), value);
        const bool changesNothing =
            core.idleProbing() && page.region->peripheral->writeChangesNothing(offset & ~3u, written);
        page.region->peripheral->write(offset & ~3u, written);
        core.clampBudgetToNextEvent();
        core.noteModelAccess(where & ~3u, written, true, changesNothing);
        // Unicorn now lets the raw store land on the word; put the model's value back before the
        // next instruction reads it.
        core.restores.push_back({&word, word});
        core.checkpoint = core.executed;
    } catch (...) {
        core.fail(std::current_exception());
        return false;
    }
    return true;
}

// A read of a gated-off port's page (mapped UC_PROT_NONE while its clock is off).
bool onImageRead(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t, void* user) {
    auto& page = *static_cast<Emulator::Impl::ImagePage*>(user);
    try {
        page.core->syncClock();
        page.core->board.bus.report({BusFault::Kind::Unclocked, false, static_cast<std::uint32_t>(address), 0});
    } catch (...) {
        page.core->fail(std::current_exception());
    }
    return false;
}

std::uint64_t onMmioRead(uc_engine*, std::uint64_t offset, unsigned size, void* user) {
    auto& page = *static_cast<Emulator::Impl::MmioPage*>(user);
    auto& core = *page.core;
    const auto off = page.start + static_cast<std::uint32_t>(offset);
    try {
        if (!admitAccess(core, *page.region, page.region->base + off, false, 0)) return 0;
        const bool steady = core.idleProbing() && page.region->peripheral->readIsSteady(off & ~3u);
        const std::uint32_t word = page.region->peripheral->read(off & ~3u);
        core.clampBudgetToNextEvent();
        const std::uint32_t value = (word >> (8 * (off & 3))) & laneMask(size);
        core.noteModelAccess(page.region->base + off, value, false, steady);
        return value;
    } catch (...) {
        core.fail(std::current_exception());
        return 0;
    }
}

void onMmioWrite(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value, void* user) {
    auto& page = *static_cast<Emulator::Impl::MmioPage*>(user);
    auto& core = *page.core;
    const auto off = page.start + static_cast<std::uint32_t>(offset);
    try {
        if (!admitAccess(core, *page.region, page.region->base + off, true, static_cast<std::uint32_t>(value))) return;
        // A store of several words that began on the page's image (STM, STRD) has landed raw
        // there by now: the model's value goes back first, as this write may change it again.
        core.restoreImageWords();
        // Only a whole-word write may be vouched for: a narrow one counts as a change.
        bool changesNothing = false;
        if (size >= 4) {
            changesNothing = core.idleProbing() &&
                             page.region->peripheral->writeChangesNothing(off & ~3u, static_cast<std::uint32_t>(value));
            page.region->peripheral->write(off & ~3u, static_cast<std::uint32_t>(value));
        } else {
            page.region->peripheral->writeLanes(off & ~3u, widen(0, off, size, value), widen(0, off, size, ~0ull));
        }
        core.clampBudgetToNextEvent();
        core.noteModelAccess(page.region->base + off, widen(0, off, size, value), true, changesNothing);
    } catch (...) {
        core.fail(std::current_exception());
    }
}

}  // namespace

void Emulator::Impl::mapMemory(std::uint64_t sramSeed) {
    flash = allocatePages(kFlashSize);
    sram = allocatePages(kSramSize);
    // Erased flash reads all ones.
    std::memset(flash, 0xFF, kFlashSize);
    fillFromSeed(sram, kSramSize, sramSeed);
    check(uc_mem_map_ptr(uc, kFlashBase, kFlashSize, UC_PROT_READ | UC_PROT_EXEC, flash), "mapping flash");
    // SRAM is mapped without write permission so that every store reaches onSramWrite (which
    // lets it through) while loads stay at full speed; stores are slow in Unicorn anyway.
    check(uc_mem_map_ptr(uc, kSramBase, kSramSize, UC_PROT_READ | UC_PROT_EXEC, sram), "mapping SRAM");
    uc_hook hook;
    check(uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(onFlashWrite), this, kFlashBase,
                      kFlashBase + kFlashSize - 1),
          "hooking flash writes");
    check(uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(onSramWrite), this, kSramBase,
                      kSramBase + kSramSize - 1),
          "hooking SRAM writes");
    check(uc_hook_add(uc, &hook, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(onUnmapped), this, 1, 0),
          "hooking unmapped accesses");
}

void Emulator::Impl::loadImage() {
    for (const ElfImage::Segment& segment : image.segments()) {
        const auto size = static_cast<std::uint32_t>(segment.bytes.size());
        std::uint8_t* target = segment.address - kFlashBase < kFlashSize ? flash + (segment.address - kFlashBase)
                                                                         : sram + (segment.address - kSramBase);
        std::memcpy(target, segment.bytes.data(), size);
    }
}

void Emulator::Impl::mapPeripherals() {
    for (const Bus::Region& region : board.bus.regions()) {
        if (region.base % kUnicornPage != 0 || region.size % kUnicornPage != 0)
            throw EmulatorError("peripheral " + region.name + " is not mapped on whole 1 KB pages");
        const std::span<std::uint32_t> words = region.peripheral->readImage();
        const auto imageBytes = static_cast<std::uint32_t>(words.size_bytes());
        if (imageBytes % kUnicornPage != 0 || imageBytes > region.size)
            throw EmulatorError("image of " + region.name + " is not whole 1 KB pages of its page");
        if (imageBytes != 0) {
            auto page = std::make_unique<ImagePage>(ImagePage{this, &region, words.data(), imageBytes, true});
            check(uc_mem_map_ptr(uc, region.base, imageBytes, UC_PROT_READ, words.data()),
                  "mapping a peripheral image");
            uc_hook hook;
            const std::uint64_t last = std::uint64_t{region.base} + imageBytes - 1;
            check(uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(onImageWrite), page.get(),
                              region.base, last),
                  "hooking peripheral writes");
            check(uc_hook_add(uc, &hook, UC_HOOK_MEM_READ_PROT, reinterpret_cast<void*>(onImageRead), page.get(),
                              region.base, last),
                  "hooking gated peripheral reads");
            imagePages.push_back(std::move(page));
        }
        // The rest of the page, every register of it and the offsets without one, reaches the model.
        if (imageBytes < region.size) {
            auto page = std::make_unique<MmioPage>(MmioPage{this, &region, imageBytes, region.size - imageBytes});
            check(
                uc_mmio_map(uc, region.base + imageBytes, page->size, onMmioRead, page.get(), onMmioWrite, page.get()),
                "mapping a peripheral");
            mmioPages.push_back(std::move(page));
        }
    }
}

void Emulator::Impl::applyProtections() {
    protectionsDirty = false;
    for (auto& page : imagePages) {
        const bool readable = page->region->isClocked();
        if (readable == page->mappedReadable) continue;
        for (uc_engine* engine : {uc, fast.uc})
            check(uc_mem_protect(engine, page->region->base, page->bytes, readable ? UC_PROT_READ : UC_PROT_NONE),
                  "changing a peripheral page's protection");
        page->mappedReadable = readable;
    }
}

void Emulator::Impl::restoreImageWords() {
    for (const Restore& r : restores) *r.word = r.value;
    restores.clear();
}

void Emulator::Impl::noteStackWrite(std::uint32_t address) {
    if (hasStack && address - stackBase < stackBytes && (!lowWater || address < *lowWater)) lowWater = address;
}

void Emulator::Impl::noteStore(std::uint32_t address) {
    if (instructionAddress - resetHandlerBase < resetHandlerSize) return;
    noteStackWrite(address);
}

bool Emulator::Impl::inSram(std::uint32_t address, std::uint32_t size) const {
    return address >= kSramBase && address - kSramBase <= kSramSize - size;
}

std::uint16_t Emulator::Impl::fetchHalf(std::uint32_t address) const {
    std::uint16_t half = 0;
    if (address - kFlashBase <= kFlashSize - 2)
        std::memcpy(&half, flash + (address - kFlashBase), 2);
    else if (inSram(address, 2))
        std::memcpy(&half, sram + (address - kSramBase), 2);
    return half;
}

}  // namespace sim
