// Pass replay: a loop whose passes repeat has the passes it would make before the chunk ends
// counted at once instead of run. It is looked at where its branch back is taken: a pass (from
// one taking of that branch to the next) that made no store, reached no model (a page image's
// read is no model access: images change only at clock events, which end the chunk) and took
// no exception is a function of the registers alone. So:
// - when it left every register as it found it, every further pass does the same (a loop
//   polling a page image, waiting for a clock event);
// - when it only counted one register down by the SUBS Rc, #k right before its BNE, and no
//   other instruction of the loop names Rc or leaves the loop other than to its end, every
//   further pass does the same too until Rc reaches 0 (a wait with a timeout).
// Each such pass takes the instructions and cycles the one observed took. The pass that ends
// the chunk, and the last pass of a count, run as ever.
#include <algorithm>
#include <array>

#include "sim/core/core.h"
#include "sim/core/exec.h"

namespace sim {

namespace {

constexpr std::uint16_t kSubsImmMask = 0xF800, kSubsImm = 0x3800;  // SUBS Rdn, #imm8
constexpr unsigned kNe = 0x1;
constexpr std::uint32_t kLongestLoop = 512;  // bytes of a count-down loop looked through

// Instructions that leave the straight path to somewhere a look at the loop's range cannot
// follow (calls, returns, indirect branches), or wait or trap.
bool leavesTheLoop(const Instruction& in) {
    using namespace exec;
    static const std::array kHandlers{branchLink(),
                                      branchLinkExchange(),
                                      branchExchange(),
                                      addPc(),
                                      movPc(),
                                      tableBranch(false),
                                      tableBranch(true),
                                      loadPc(Addressing::Offset),
                                      loadPc(Addressing::PreIndexed),
                                      loadPc(Addressing::PostIndexed),
                                      loadPc(Addressing::Register),
                                      loadPc(Addressing::Literal),
                                      supervisorCall(),
                                      breakpoint(),
                                      undefined(),
                                      noCoprocessor(),
                                      hint(Hint::Wfi),
                                      hint(Hint::Wfe),
                                      moveToSpecial(),
                                      changeProcessorState()};
    if (std::find(kHandlers.begin(), kHandlers.end(), in.run) != kHandlers.end()) return true;
    const bool loadsPc = (in.run == loadStoreMultiple(true, false) || in.run == loadStoreMultiple(true, true)) &&
                         (in.list & (1u << kPc));
    return loadsPc || (in.flags & Instruction::kFlagCountedLoop);
}

bool directBranch(const Instruction& in) {
    using namespace exec;
    return in.run == branch() || in.run == branchConditional() || in.run == branchBack() ||
           in.run == branchConditionalBack() || in.run == compareBranch(false) || in.run == compareBranch(true);
}

}  // namespace

std::vector<std::uint32_t> Core::replayState() const {
    std::vector<std::uint32_t> state(r.begin(), r.begin() + kPc);
    for (const std::uint32_t value :
         {otherSp, apsr(), std::uint32_t{itstate}, control, std::uint32_t{primask}, std::uint32_t{faultmask},
          std::uint32_t{basepri}, fpscr, ipsr, std::uint32_t{thumb}, std::uint32_t{exclusiveOpen}, exclusiveAddress,
          std::uint32_t{eventRegister}})
        state.push_back(value);
    state.insert(state.end(), s.begin(), s.end());
    return state;
}

void Core::noteBackEdge(const Instruction& branch) {
    if (checked || debugNeedsEveryAccess() || idle.stage != IdleProbe::Stage::Watching || stopAsked) return;
    const std::uint32_t head = branch.imm;
    PassReplay& p = replay;
    std::vector<std::uint32_t> now = replayState();
    if (p.head != head) {
        p = {head, executed, cycles, stores, peripheralAccesses, exceptionsTaken, std::move(now), 0};
        return;
    }
    const std::uint64_t passInstructions = executed - p.executed, passCycles = cycles - p.cycles;
    const bool clean = stores == p.stores && peripheralAccesses == p.accesses && exceptionsTaken == p.exceptions &&
                       itstate == 0 && passCycles != 0;
    std::uint64_t passes = 0;
    bool repeats = false;
    const std::uint64_t fit = limit > cycles ? (limit - cycles) / std::max<std::uint64_t>(passCycles, 1) : 0;
    if (clean && now == p.state) {
        repeats = true;
        if (fit >= 2) passes = fit - 1;
    } else if (clean && branch.cond == kNe && head < branch.address && branch.address - head < kLongestLoop) {
        // A count down: one register differs, by the step of the SUBS before the BNE.
        const std::uint16_t subs = fetchHalf(branch.address - 2);
        const unsigned counter = (subs >> 8) & 7;
        const std::uint32_t step = subs & 0xFFu;
        std::size_t differences = 0;
        for (std::size_t i = 0; i < now.size(); ++i) differences += now[i] != p.state[i];
        const std::uint32_t value = r[counter];
        const bool counting = (subs & kSubsImmMask) == kSubsImm && step != 0 && differences == 1 &&
                              p.state[counter] - value == step && value % step == 0 && value < 0x80000000u;
        bool independent = counting;
        // The loop's instructions before the SUBS: none names the counter, none leaves the loop
        // but to its end.
        for (std::uint32_t at = head; independent && at < branch.address - 2;) {
            const Instruction& in = fetch(at);
            const bool names = in.rd == counter || in.rn == counter || in.rm == counter || in.ra == counter ||
                               (in.list >> counter) & 1;
            const bool escapes =
                leavesTheLoop(in) || (directBranch(in) && (in.imm < head || in.imm > branch.address + 2));
            independent = !names && !escapes;
            at += in.size;
        }
        repeats = independent;
        if (independent && fit >= 2 && value / step >= 2) {
            passes = std::min<std::uint64_t>(value / step - 1, fit - 1);
            r[counter] -= static_cast<std::uint32_t>(passes * step);
            now[counter] = r[counter];
        }
    }
    if (!repeats) {
        ++p.misses;
    } else if (passes != 0) {
        executed += passes * passInstructions;
        cycles += passes * passCycles;
        counted += passes * passInstructions;
        deferTrace({.kind = ExecutionEvent::Kind::Repeat,
                    .start = head,
                    .instructions = passInstructions,
                    .cycles = passCycles,
                    .times = passes});
    }
    p = {head, executed, cycles, stores, peripheralAccesses, exceptionsTaken, std::move(now), p.misses};
}

}  // namespace sim
