#pragma once
// Detects a polling loop that is idle until the next clock event, so that its iterations up to
// that event can be counted without being executed. The machine's state is the core's registers,
// SRAM and the models' state. A period of the loop runs from one access of its anchor (a model
// register accessed by the same instruction every pass) to the next; when one period brings every
// register and every byte of SRAM back to what it was and makes only model accesses that change
// nothing, with no clock event inside it (one that was may have changed a page image, such as a
// GPIO port's, that the loop reads without the model seeing it), each further period up to a clock
// event is the same, and counting them gives exactly the state and time that running them would.
// A model access changes nothing when the model vouches for it (Peripheral::readIsSteady,
// writeChangesNothing); any other counts as a change. SRAM may change within a period (stack
// frames of different calls share their slots) as long as it is back at the period's end.
// Periods are compared by their length in instructions and cycles, their number of model
// accesses, a fingerprint of those accesses (address, value, read or write) and the absence of
// changes before a closer look; that look, one period long, compares the registers and the SRAM
// words stored meanwhile.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

struct IdleProbe {
    enum class Stage { Watching, Snapshot, Confirm };
    static constexpr unsigned kRepeats = 8;      // matching periods in a row before a closer look
    static constexpr unsigned kMaxBackoff = 10;  // a failed look doubles the repeats needed, up to 2^10 times
    // Anchors followed at once: a loop's several access sites, or a register accessed at two
    // places, each have their own.
    static constexpr std::size_t kAnchors = 4;
    // An anchor not accessed for this many instructions is the first to give its place up: the
    // sites of the code that ran before the loop (its set-up, an earlier loop) go soon.
    static constexpr std::uint64_t kStaleInstructions = 1 << 10;

    // An access site: the instruction and the register it accesses.
    struct Anchor {
        std::uint32_t pc = 0;
        std::uint32_t address = 0;
        bool write = false;
        bool used = false;
        std::uint32_t value = 0;         // at its last access
        std::uint64_t at = 0;            // executed instructions at its last access
        std::uint64_t changes = 0;       // changes counted by then
        std::uint64_t accesses = 0;      // model accesses counted by then
        std::uint64_t period = 0;        // instructions from the access before to the last
        std::uint64_t cycles = 0;        // core cycles at its last access
        std::uint64_t periodCycles = 0;  // cycles from the access before to the last
        std::uint64_t perPeriod = 0;     // model accesses in that period, the last one included
        std::uint64_t fingerprint = 0;   // of those accesses
        std::uint64_t running = 0;       // fingerprint of the accesses since its last access
        unsigned repeats = 0;            // periods in a row that matched the one before
        unsigned hits = 0;               // accesses since it took its place, up to kRepeats
    };

    Stage stage = Stage::Watching;
    std::array<Anchor, kAnchors> anchors{};
    unsigned failures = 0;
    // The closer look: the anchor, and the loop head and state one instruction after its access.
    std::size_t anchor = 0;
    std::uint32_t pc = 0;
    std::uint64_t period = 0;
    std::uint64_t periodCycles = 0;
    std::uint64_t snapshotAt = 0;
    std::uint64_t snapshotCycles = 0;
    std::uint64_t snapshotChanges = 0;
    unsigned snapshotRepeats = 0;
    std::vector<std::uint32_t> registers;
    // SRAM words as they were before the look's stores that changed them, oldest first; a look
    // that stores more words than the limit fails.
    struct Overwritten {
        std::uint32_t offset;
        std::uint32_t word;
    };
    static constexpr std::size_t kMaxOverwritten = 4096;
    std::vector<Overwritten> overwritten;
    bool overflowed = false;
};

}  // namespace sim
