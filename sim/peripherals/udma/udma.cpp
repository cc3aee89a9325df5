/*
 * Runs DMA transfers described by control structures in simulated memory, one arbitration at a
 * time. Changes of a connected request, and register writes that may let a channel run, end in
 * arbitrate(), which schedules an event. When it fires, nextChannel() picks a channel and serve()
 * reads its structure, moves items, writes the control word back and lets the channel go on,
 * switch structure, complete or fail. What a channel does next rests on the set registers together
 * with the masks softwareRequests_ and running_. event_ serves both the arbitration delay and the
 * time the items take, so scheduled_ must be true exactly while it is outstanding.
 */
#include "sim/peripherals/udma/udma.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "board/regs/memory_map.h"

namespace sim {

namespace {

constexpr std::uint32_t kAllChannels = 0xFFFFFFFF;
constexpr std::uint32_t kChannelsPerMap = 8;
constexpr std::uint32_t kScatterGatherTaskWords = 4;  // a task is a whole control structure

std::uint32_t field(std::uint32_t control, std::uint32_t shift) { return (control >> shift) & DMACHCTL_FIELD2; }
std::uint32_t mode(std::uint32_t control) { return control & DMACHCTL_XFERMODE_MASK; }
std::uint32_t itemsLeft(std::uint32_t control) {
    return ((control & DMACHCTL_XFERSIZE_MASK) >> DMACHCTL_XFERSIZE_SHIFT) + 1;
}
// Bytes an address moves by after each item; 0 for an address that stays.
std::uint32_t increment(std::uint32_t control, std::uint32_t shift) {
    const std::uint32_t inc = field(control, shift);
    // The field is an exponent: 2 gives a step of 1 << 2 = 4 bytes.
    return inc == DMACHCTL_INC_NONE ? 0 : 1u << inc;
}

bool scatterGather(std::uint32_t m) { return m == DMA_MODE_MEM_SG || m == DMA_MODE_PER_SG; }
bool scatterGatherTask(std::uint32_t m) { return m == DMA_MODE_MEM_SG_ALT || m == DMA_MODE_PER_SG_ALT; }
// Modes that, once requested, run to the end without waiting for further requests.
bool runsOnItsOwn(std::uint32_t m) {
    // DMA_MODE_PER_SG_ALT is left out because such a task waits for its peripheral's requests; the
    // primary that copies it in does not wait.
    return m == DMA_MODE_AUTO || m == DMA_MODE_MEM_SG || m == DMA_MODE_MEM_SG_ALT || m == DMA_MODE_PER_SG;
}

}  // namespace

Udma::Udma(Clock& clock, ChipStorage& storage) : clock_(clock), storage_(storage) {
    const auto setter = [this](const char* name, std::uint32_t offset) {
        return Register{
            name, offset, 0, 0, Access::ReadWrite, 32, 0, {}, [this, offset](std::uint32_t written, std::uint32_t) {
                // Written ones add to the bits already held and zeros change nothing; a bit goes
                // away through the matching CLR register.
                bitsOf(offset) |= written;
                arbitrate();
            }};
    };
    const auto clearer = [this](const char* name, std::uint32_t offset, std::uint32_t target) {
        return Register{
            name, offset, 0, 0, Access::WriteOnly, 32, 0, {}, [this, target](std::uint32_t written, std::uint32_t) {
                bitsOf(target) &= ~written;
                if (target == DMAENASET) {
                    // Disabling a channel also drops its outstanding work, so enabling it again
                    // does not resume an old request or an auto transfer.
                    softwareRequests_ &= ~written;
                    running_ &= ~written;
                }
                arbitrate();
            }};
    };
    std::vector<Register> rows{
        {"DMASTAT", DMASTAT, DMASTAT_RESET, 0, Access::ReadOnly},
        {"DMACFG",
         DMACFG,
         0,
         0,
         Access::WriteOnly,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) {
             bitsOf(DMASTAT) = DMASTAT_RESET | (written & DMACFG_MASTEN ? DMASTAT_MASTEN : 0);
             arbitrate();
         }},
        {"DMACTLBASE", DMACTLBASE, 0, DMACTLBASE_ADDR_MASK},
        {"DMAALTBASE", DMAALTBASE, DMAALTBASE_OFFSET, 0, Access::ReadOnly, 32, 0,
         [this](std::uint32_t) { return bits(DMACTLBASE) + DMAALTBASE_OFFSET; }},
        {"DMAWAITSTAT", DMAWAITSTAT, DMAWAITSTAT_RESET, 0, Access::ReadOnly},
        {"DMASWREQ",
         DMASWREQ,
         0,
         0,
         Access::WriteOnly,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { softwareRequested(written); }},
        setter("DMAUSEBURSTSET", DMAUSEBURSTSET),
        clearer("DMAUSEBURSTCLR", DMAUSEBURSTCLR, DMAUSEBURSTSET),
        setter("DMAREQMASKSET", DMAREQMASKSET),
        clearer("DMAREQMASKCLR", DMAREQMASKCLR, DMAREQMASKSET),
        setter("DMAENASET", DMAENASET),
        clearer("DMAENACLR", DMAENACLR, DMAENASET),
        setter("DMAALTSET", DMAALTSET),
        clearer("DMAALTCLR", DMAALTCLR, DMAALTSET),
        setter("DMAPRIOSET", DMAPRIOSET),
        clearer("DMAPRIOCLR", DMAPRIOCLR, DMAPRIOSET),
        {"DMAERRCLR",
         DMAERRCLR,
         0,
         DMAERRCLR_ERRCLR,
         Access::WriteOneToClear,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t before) {
             // Emits only when the write took the error bit from set to clear, so clearing an idle
             // error gives no edge.
             if (before && !bits(DMAERRCLR)) errorInterrupt.emit(false);
         }},
        {"DMACHASGN", DMACHASGN, 0, kAllChannels},
        {"DMACHIS", DMACHIS, 0, kAllChannels, Access::WriteOneToClear},
        {"DMACHMAP0",
         DMACHMAP0,
         0,
         0xFFFFFFFF,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { arbitrate(); }},
        {"DMACHMAP1",
         DMACHMAP1,
         0,
         0xFFFFFFFF,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { arbitrate(); }},
        {"DMACHMAP2",
         DMACHMAP2,
         0,
         0xFFFFFFFF,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { arbitrate(); }},
        {"DMACHMAP3",
         DMACHMAP3,
         0,
         0xFFFFFFFF,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { arbitrate(); }},
    };
    const std::uint32_t periphOffsets[] = {DMAPeriphID0, DMAPeriphID1, DMAPeriphID2, DMAPeriphID3, DMAPeriphID4};
    for (unsigned n = 0; n < std::size(periphOffsets); ++n)
        rows.push_back({"DMAPeriphID" + std::to_string(n), periphOffsets[n], DMA_PERIPH_ID[n], 0, Access::ReadOnly});
    const std::uint32_t cellOffsets[] = {DMAPCellID0, DMAPCellID1, DMAPCellID2, DMAPCellID3};
    for (unsigned n = 0; n < std::size(cellOffsets); ++n)
        rows.push_back({"DMAPCellID" + std::to_string(n), cellOffsets[n], DMA_PCELL_ID[n], 0, Access::ReadOnly});
    define(std::move(rows));
}

Udma::~Udma() {
    // The scheduled callback captures `this`, so it must not outlive the object.
    if (scheduled_) clock_.cancel(event_);
}

std::unique_ptr<Block> Udma::build(const BlockSite& site) { return std::make_unique<Udma>(site.clock, site.storage); }

// The indexes are not checked: `channel` must be below UDMA_CHANNELS and `encoding` below
// kEncodings. The request is kept by pointer and must outlive its use here, and `done` must be
// callable, since signalDone() calls it untested.
void Udma::connect(unsigned channel, unsigned encoding, DmaRequest& request, std::function<void()> done) {
    sources_[channel][encoding] = Source{&request, std::move(done)};
    requestSubscriptions_.push_back(request.changed.subscribe([this] { arbitrate(); }));
}

void Udma::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(
        state.end(),
        {{"software requests", softwareRequests_}, {"running", running_}, {"arbitration scheduled", scheduled_}});
}

void Udma::reset() {
    if (scheduled_) clock_.cancel(event_);
    scheduled_ = false;
    // Read before the registers are reset, which clears the bit; the line is then lowered only if
    // it was high.
    const bool error = bits(DMAERRCLR) != 0;
    RegisterBlock::reset();
    softwareRequests_ = running_ = 0;
    if (error) errorInterrupt.emit(false);
}

unsigned Udma::encoding(unsigned channel) const {
    // Each map register holds eight channels: channel 9 is in the second register (9 / 8 = 1), in
    // field 9 % 8 = 1.
    const std::uint32_t map = bits(DMACHMAP0 + 4 * (channel / kChannelsPerMap));
    return (map >> (DMACHMAP_BITS * (channel % kChannelsPerMap))) & DMACHMAP_FIELD;
}

const Udma::Source* Udma::source(unsigned channel) const {
    const Source& s = sources_[channel][encoding(channel)];
    return s.request ? &s : nullptr;
}

bool Udma::peripheralRequest(unsigned channel) const {
    // The mask stops the peripheral only; requesting() still lets software requests and running
    // transfers through.
    if (on(DMAREQMASKSET, channel)) return false;
    const Source* s = source(channel);
    if (!s) return false;
    // With DMAUSEBURSTSET on, a single request is ignored and the channel waits for the burst one.
    return s->request->burst() || (s->request->single() && !on(DMAUSEBURSTSET, channel));
}

bool Udma::requesting(unsigned channel) const {
    if (!on(DMAENASET, channel)) return false;
    const std::uint32_t bit = 1u << channel;
    return (softwareRequests_ & bit) || (running_ & bit) || peripheralRequest(channel);
}

// The scan goes upward, so the first high-priority channel wins at once, while the first ordinary
// one is kept in case there is none. If 3 and 7 request and only 7 has its DMAPRIOSET bit, 7 is
// served; without that bit it is 3.
std::optional<unsigned> Udma::nextChannel() const {
    std::optional<unsigned> low;
    for (unsigned c = 0; c < UDMA_CHANNELS; ++c) {
        if (!requesting(c)) continue;
        if (on(DMAPRIOSET, c)) return c;
        if (!low) low = c;
    }
    return low;
}

void Udma::arbitrate() {
    // May be called at any time. serving_ holds off nested calls, as a moved item can reach a
    // peripheral register and change a request in the middle of serve(), which arbitrates itself
    // when it ends.
    if (scheduled_ || serving_ || !(bits(DMASTAT) & DMASTAT_MASTEN) || !nextChannel()) return;
    scheduled_ = true;
    event_ = clock_.scheduleInCycles(kArbitrationCycles, [this] {
        // The channel is chosen now, not when the event was scheduled, so a higher-priority
        // request that came in the meantime wins.
        scheduled_ = false;
        // The requests may have gone since.
        if (const std::optional<unsigned> channel = nextChannel()) serve(*channel);
    });
}

void Udma::softwareRequested(std::uint32_t written) {
    // A request for a disabled channel is dropped, not kept until the channel is enabled.
    softwareRequests_ |= written & bits(DMAENASET);
    arbitrate();
}

std::optional<Udma::Structure> Udma::readStructure(unsigned channel) {
    Structure s{};
    s.address = bits(DMACTLBASE) + DMA_STRUCTURE_BYTES * channel + (on(DMAALTSET, channel) ? DMAALTBASE_OFFSET : 0);
    MemoryPort& memory = *storage_.memory;
    const auto source = memory.read(s.address + DMASRCENDP, 4);
    const auto destination = memory.read(s.address + DMADSTENDP, 4);
    const auto control = memory.read(s.address + DMACHCTL, 4);
    // One unreadable word is enough to count as a bus error; serve() then fails the channel.
    if (!source || !destination || !control) return std::nullopt;
    s.sourceEnd = *source;
    s.destinationEnd = *destination;
    s.control = *control;
    return s;
}

void Udma::serve(unsigned channel) {
    serving_ = true;
    const std::uint32_t bit = 1u << channel;
    const bool software = softwareRequests_ & bit;
    // Must be worked out before the request bits are cleared below. Software requests and running
    // transfers count as bursts, so they move a whole arbitration's worth.
    const bool burst = software || (running_ & bit) || (source(channel) && source(channel)->request->burst());
    // One software request buys one arbitration: a basic transfer of 100 items with an arbitration
    // size of 8 needs 13 of them.
    softwareRequests_ &= ~bit;
    Cycles busy = 0;
    const std::optional<Structure> s = readStructure(channel);
    if (!s) {
        fail(channel);
    } else if (mode(s->control) == DMA_MODE_STOP) {
        // Nothing left to move: the channel is done.
        complete(channel);
    } else {
        const std::uint32_t m = mode(s->control);
        const std::uint32_t remaining = itemsLeft(s->control);
        // ARBSIZE is an exponent: 3 means 8 items. With 5 remaining a burst moves 5, a single
        // request 1.
        const std::uint32_t arbitration = 1u << ((s->control >> DMACHCTL_ARBSIZE_SHIFT) & DMACHCTL_ARBSIZE_FIELD);
        // A single request moves one item; a task copy always moves a whole task.
        std::uint32_t items = burst ? std::min(arbitration, remaining) : 1;
        if (scatterGather(m)) items = std::min(kScatterGatherTaskWords, remaining);
        // On failure the control word is not written back, so the structure still shows the count
        // from before this arbitration, although some items may have moved.
        if (!move(*s, items, remaining)) {
            fail(channel);
        } else {
            busy = items * kItemCycles;
            const std::uint32_t left = remaining - items;
            std::uint32_t control = s->control & ~(DMACHCTL_XFERSIZE_MASK | DMACHCTL_XFERMODE_MASK);
            // XFERSIZE holds the count less one: after 4 of 10 items, 6 are left and the field is
            // 5. Zero left has no encoding, so the mode becomes stop instead.
            control |= left ? ((left - 1) << DMACHCTL_XFERSIZE_SHIFT) | m : DMA_MODE_STOP;
            // Cleared here and set again only in the branches below that go on without a new
            // request.
            running_ &= ~bit;
            if (!storage_.memory->write(s->address + DMACHCTL, control, 4)) {
                fail(channel);
            } else if (scatterGather(m)) {
                // The task just copied runs next: on its own, unless it waits for its peripheral.
                toggleAlternate(channel);
                // The mode is read from the alternate structure because the copy has just
                // overwritten it there. If that read fails, running_ stays clear and the channel
                // waits for a request.
                const std::uint32_t task = bits(DMACTLBASE) + DMAALTBASE_OFFSET + DMA_STRUCTURE_BYTES * channel;
                const std::optional<std::uint32_t> taskControl = storage_.memory->read(task + DMACHCTL, 4);
                if (taskControl && runsOnItsOwn(mode(*taskControl))) running_ |= bit;
            } else if (left) {
                // An auto transfer goes back through arbitration after each chunk, so a
                // higher-priority channel can get in between. A basic one waits for its next
                // request.
                if (runsOnItsOwn(m)) running_ |= bit;
            } else if (m == DMA_MODE_PINGPONG) {
                // The other structure takes over; the firmware refills this one meanwhile.
                bitsOf(DMACHIS) |= bit;
                // The channel stays enabled. If the other structure has not been refilled and
                // still reads stop, the next service completes and disables the channel.
                toggleAlternate(channel);
                signalDone(channel);
            } else if (scatterGatherTask(m)) {
                // Back to the primary, which copies the next task by itself.
                toggleAlternate(channel);
                // If that primary has no tasks left it reads stop, and the next service completes
                // the channel.
                running_ |= bit;
            } else {
                complete(channel);
            }
        }
    }
    // Must come before arbitrate() below, which returns at once while serving_ is set.
    serving_ = false;
    // The controller takes up the next arbitration once this one's items have moved.
    if (busy) {
        // The items have already moved; their cost is charged afterwards. Four items hold the
        // controller for 4 * 2 = 8 cycles, and scheduled_ keeps arbitrate() from starting anything
        // in that time.
        scheduled_ = true;
        event_ = clock_.scheduleInCycles(busy, [this] {
            scheduled_ = false;
            arbitrate();
        });
    } else {
        arbitrate();
    }
}

// The structure holds end pointers, so each address is found by counting back from the end with
// the items still to come. Progress lives in `remaining` alone, and the pointers in memory are not
// changed.
bool Udma::move(const Structure& s, std::uint32_t items, std::uint32_t remaining) {
    MemoryPort& memory = *storage_.memory;
    const unsigned size = 1u << field(s.control, DMACHCTL_SRCSIZE_SHIFT);
    const std::uint32_t sourceStep = increment(s.control, DMACHCTL_SRCINC_SHIFT);
    const std::uint32_t destinationStep = increment(s.control, DMACHCTL_DSTINC_SHIFT);
    for (std::uint32_t i = 0; i < items; ++i) {
        // Items still to move after this one, counted back from the end pointers.
        const std::uint32_t after = remaining - 1 - i;
        // With 16 byte-sized items left and an end of 0x2000000F, the first item is read at
        // 0x20000000. A step of 0 stays on the end address.
        const std::uint32_t from = s.sourceEnd - after * sourceStep;
        // A task copy lands on the alternate structure every time: its destination counts back
        // from the end within the task.
        const std::uint32_t toAfter = scatterGather(mode(s.control)) ? items - 1 - i : after;
        // With three tasks of 4 words left, the first word is read 11 steps before the source end
        // but written 3 steps before the destination end.
        const std::uint32_t to = s.destinationEnd - toAfter * destinationStep;
        // The subtraction is unsigned, so an address below FLASH_BASE wraps to a large value and
        // one comparison checks both ends of the flash.
        if (from - FLASH_BASE < FLASH_SIZE && !storage_.protection.readable(from - FLASH_BASE)) return false;
        const std::optional<std::uint32_t> value = memory.read(from, size);
        // Items moved before the failing one stay moved; nothing is rolled back.
        if (!value || !memory.write(to, *value, size)) return false;
    }
    return true;
}

void Udma::toggleAlternate(unsigned channel) { bitsOf(DMAALTSET) ^= 1u << channel; }

void Udma::complete(unsigned channel) {
    const std::uint32_t bit = 1u << channel;
    // The channel's state is settled before the interrupt goes out, so a listener sees it
    // disabled. Firmware must enable it again for the next transfer.
    bitsOf(DMAENASET) &= ~bit;
    running_ &= ~bit;
    softwareRequests_ &= ~bit;
    bitsOf(DMACHIS) |= bit;
    signalDone(channel);
}

void Udma::signalDone(unsigned channel) {
    const Source* s = source(channel);
    // The mapping at completion time decides, not the one at the request. A channel with nothing
    // connected under its encoding ends on the software interrupt too.
    if (s && encoding(channel) != DMACHMAP_SOFTWARE) {
        s->done();
    } else {
        // A pulse: the interrupt is pending until taken, whatever the line does after.
        softwareInterrupt.emit(true);
        softwareInterrupt.emit(false);
    }
}

void Udma::fail(unsigned channel) {
    const std::uint32_t bit = 1u << channel;
    bitsOf(DMAENASET) &= ~bit;
    running_ &= ~bit;
    softwareRequests_ &= ~bit;
    // A further error while the bit is still set disables its channel but emits no second edge. No
    // DMACHIS bit is set and signalDone() is not called.
    const bool raised = bits(DMAERRCLR) == 0;
    bitsOf(DMAERRCLR) |= DMAERRCLR_ERRCLR;
    if (raised) errorInterrupt.emit(true);
}

}  // namespace sim
