/*
 * Keeps a cycle counter as a base count and the cycle it was taken at, so the value is worked out
 * when asked for. DWT_CTRL writes and the trace-enable signal both lead to recount(), which
 * decides whether the count runs; rebase() records a new starting point. Bus accesses pass
 * admitted() before they reach the register rows. Until attach() is called the count cannot start.
 */
#include "sim/peripherals/dwt/dwt.h"

#include <string>
#include <vector>

#include "board/regs/scb.h"
#include "sim/peripherals/scs/scs.h"

namespace sim {

namespace {

constexpr std::uint32_t kNumComp = DWT_COMPARATORS << DWT_CTRL_NUMCOMP_SHIFT;
constexpr std::uint32_t kNoSample = 0xFFFFFFFF;  // PCSR with no PC sample to give

// What each comparator's FUNCTION register implements on the Cortex-M4: comparator 0 alone can
// match the cycle counter, comparator 1 alone data values (and links a second comparator).
constexpr std::uint32_t kFunctionCommon =
    DWT_FUNCTION_FUNCTION_MASK | DWT_FUNCTION_EMITRANGE | DWT_FUNCTION_DATAVSIZE_MASK;
constexpr std::uint32_t kFunctionWritable[DWT_COMPARATORS] = {
    kFunctionCommon | DWT_FUNCTION_CYCMATCH,
    kFunctionCommon | DWT_FUNCTION_DATAVMATCH | DWT_FUNCTION_DATAVADDR_MASK,
    kFunctionCommon,
    kFunctionCommon,
};
constexpr std::uint32_t kFunctionReset[DWT_COMPARATORS] = {0, DWT_FUNCTION_LNK1ENA, 0, 0};

// Identification of the Cortex-M4 DWT: PID4-PID7, PID0-PID3, CID0-CID3.
constexpr std::uint32_t kIdentification[] = {0x04, 0x00, 0x00, 0x00, 0x02, 0xB0, 0x3B, 0x00, 0x0D, 0xE0, 0x05, 0xB1};

}  // namespace

Dwt::Dwt(Clock& clock) : clock_(clock) {
    const auto counterRow = [](const char* name, std::uint32_t offset) {
        return Register{name, offset, 0, DWT_COUNTER8_MASK, Access::ReadWrite, 8};
    };
    // CYCCNT's hooks bypass the stored value: reads compute the count and writes move its base.
    // DWT_CTRL's hook relies on the new value being stored already, since recount() reads the
    // enable bit from the register.
    std::vector<Register> rows{
        {"DWT_CTRL",
         DWT_CTRL,
         kNumComp,
         DWT_CTRL_WRITABLE,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { recount(); }},
        {"DWT_CYCCNT", DWT_CYCCNT, 0, 0xFFFFFFFF, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return cycleCount(); },
         [this](std::uint32_t written, std::uint32_t) { rebase(written); }},
        counterRow("DWT_CPICNT", DWT_CPICNT),
        counterRow("DWT_EXCCNT", DWT_EXCCNT),
        counterRow("DWT_SLEEPCNT", DWT_SLEEPCNT),
        counterRow("DWT_LSUCNT", DWT_LSUCNT),
        counterRow("DWT_FOLDCNT", DWT_FOLDCNT),
        {"DWT_PCSR", DWT_PCSR, kNoSample, 0, Access::ReadOnly},
    };
    for (unsigned n = 0; n < DWT_COMPARATORS; ++n) {
        const std::uint32_t at = n * DWT_COMP_STRIDE;
        const std::string index = std::to_string(n);
        rows.push_back({"DWT_COMP" + index, DWT_COMP0 + at, 0, 0xFFFFFFFF});
        rows.push_back({"DWT_MASK" + index, DWT_MASK0 + at, 0, DWT_MASK_MASK});
        rows.push_back({"DWT_FUNCTION" + index, DWT_FUNCTION0 + at, kFunctionReset[n], kFunctionWritable[n]});
    }
    for (std::uint32_t n = 0; n < std::size(kIdentification); ++n)
        rows.push_back({"DWT_ID" + std::to_string(n), DWT_PID4 + 4 * n, kIdentification[n], 0, Access::ReadOnly});
    define(std::move(rows));
    reset();
}

std::unique_ptr<Block> Dwt::build(const BlockSite& site) { return std::make_unique<Dwt>(site.clock); }

void Dwt::attach(SystemControlSpace& scs) {
    scs_ = &scs;
    trace_ = scs.traceEnableChanged.subscribe([this](bool enabled) {
        traceEnabled_ = enabled;
        recount();
    });
    // The signal tells of changes only, so a TRCENA set before attaching has to be read here.
    traceEnabled_ = scs.traceEnabled();
    recount();
}

// The registers go first so that recount() finds CYCCNTENA clear. TRCENA is read anew, not assumed
// clear, because it belongs to the system control space.
void Dwt::reset() {
    RegisterBlock::reset();
    counting_ = false;
    rebase(0);
    traceEnabled_ = scs_ && scs_->traceEnabled();
    recount();
}

void Dwt::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(state.end(), {{"trace enabled", traceEnabled_}, {"counting", counting_}, {"count", cycleCount()}});
}

// With a base of 0xFFFFFFF0 taken 0x20 cycles ago, the result is 0x10.
std::uint32_t Dwt::cycleCount() const {
    if (!counting_) return countBase_;
    return countBase_ + static_cast<std::uint32_t>(cycles() - baseCycle_);  // wraps at 32 bits
}

void Dwt::recount() {
    const bool counting = traceEnabled_ && (registers().value(DWT_CTRL) & DWT_CTRL_CYCCNTENA);
    if (counting == counting_) return;
    // The count is taken before the flag changes. With base 100 set at cycle 1000, stopping at
    // cycle 1500 makes the new base 600; clearing the flag first would give 100 and lose 500
    // cycles. On a start, rebasing leaves out the time spent stopped.
    const std::uint32_t count = cycleCount();
    counting_ = counting;
    rebase(count);
}

void Dwt::rebase(std::uint32_t count) {
    countBase_ = count;
    baseCycle_ = cycles();
}

// A denied access is reported with its full address; the callers then return 0 or drop the write,
// so no register hook runs.
bool Dwt::admitted(std::uint32_t offset, bool write) {
    if (!scs_ || scs_->privileged()) return true;
    scs_->deniedAccess.emit(DWT_BASE + offset, write);
    return false;
}

std::uint32_t Dwt::read(std::uint32_t offset) { return admitted(offset, false) ? RegisterBlock::read(offset) : 0; }

void Dwt::write(std::uint32_t offset, std::uint32_t value) {
    if (admitted(offset, true)) RegisterBlock::write(offset, value);
}

void Dwt::writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) {
    if (admitted(offset, true)) RegisterBlock::writeLanes(offset, value, lanes);
}

bool Dwt::readIsSteady(std::uint32_t offset) {
    // A denied read emits deniedAccess each time, so it cannot count as steady.
    if (scs_ && !scs_->privileged()) return false;
    if (offset == DWT_CYCCNT && counting_) return false;
    return RegisterBlock::readIsSteady(offset);
}

}  // namespace sim
