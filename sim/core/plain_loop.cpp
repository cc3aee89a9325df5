// The plain loop: the run loop of a chunk that nothing needs to look at between instructions
// (no breakpoint, step, run address or idle skipping's closer look). It is direct-threaded: each
// common handler, for each instruction size, has a label of its own in one function that runs
// the handler inlined and jumps straight to the next instruction's label, so that dispatching
// an instruction is one indirect jump, predicted per handler. The cycle and instruction counts
// stay in registers, and so does the next instruction's entry (a decoded entry knows its
// address); the core's copies are brought up to date before every handler that may read them,
// and when the loop ends. Loads, stores and branches have a form for their common case (plain
// memory, a branch to Thumb code) that needs none of them, and run their handler otherwise.
//
// Only flash holds labels of inlined handlers: an instruction there that is not a branch goes
// on to the entry one or two halfwords further, decoded or not. SRAM and ROM code, whose
// entries are checked against memory at every fetch, and the handlers not listed here run
// through their handler pointer and a full fetch, as the checked loop runs everything.
//
// An instruction that faults throws InstructionAbort with the core's pc, cycles and executed
// as they were when it started (its handler may have counted cycles of its own).
#include <array>
#include <iterator>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "sim/core/core.h"
#include "sim/core/exec_control.h"
#include "sim/core/exec_data.h"
#include "sim/core/exec_fp.h"
#include "sim/core/exec_memory.h"
#include "sim/core/exec_multiply.h"

namespace sim {

namespace {

using namespace exec;
using alu::Asr, alu::Lsl, alu::Lsr, alu::Ror;

// clang-format off
// The data-processing forms of one operation: by operand, with and without the flags.
#define SIM_DP_FORMS(X, Op)                                                                \
    X(Op##_imm, (dataProcessingHandler<DpOp::Op, false, Operand::Imm, false>))             \
    X(Op##_imms, (dataProcessingHandler<DpOp::Op, true, Operand::Imm, false>))             \
    X(Op##_reg, (dataProcessingHandler<DpOp::Op, false, Operand::Reg, false>))             \
    X(Op##_regs, (dataProcessingHandler<DpOp::Op, true, Operand::Reg, false>))             \
    X(Op##_lsl, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Lsl>)) \
    X(Op##_lsls, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsl>)) \
    X(Op##_lsr, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Lsr>)) \
    X(Op##_lsrs, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsr>)) \
    X(Op##_asr, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Asr>)) \
    X(Op##_asrs, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Asr>)) \
    X(Op##_ror, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Ror>)) \
    X(Op##_rors, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Ror>))
// The logical operations' rotated immediates, which set the carry.
#define SIM_DP_CARRY(X, Op)                                                          \
    X(Op##_immc, (dataProcessingHandler<DpOp::Op, false, Operand::ImmCarry, false>)) \
    X(Op##_immcs, (dataProcessingHandler<DpOp::Op, true, Operand::ImmCarry, false>))
// Comparisons set the flags only.
#define SIM_DP_COMPARE(X, Op)                                                             \
    X(Op##_imm, (dataProcessingHandler<DpOp::Op, true, Operand::Imm, false>))             \
    X(Op##_reg, (dataProcessingHandler<DpOp::Op, true, Operand::Reg, false>))             \
    X(Op##_lsl, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsl>)) \
    X(Op##_lsr, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsr>)) \
    X(Op##_asr, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Asr>))

// Loads and stores, with the form that the loop runs for their common case.
#define SIM_LOAD_FORM(X, Name, Size, Signed, A)                                                    \
    X(Name, (loadStoreHandler<Size, Signed, true, A>), (loadStoreInMemory<Size, Signed, true, A>))
#define SIM_STORE_FORM(X, Name, Size, A)                                                           \
    X(Name, (loadStoreHandler<Size, false, false, A>), (loadStoreInMemory<Size, false, false, A>))
#define SIM_LOADS(X, Name, Size, Signed)                                  \
    SIM_LOAD_FORM(X, Name##_offset, Size, Signed, Addressing::Offset)     \
    SIM_LOAD_FORM(X, Name##_pre, Size, Signed, Addressing::PreIndexed)    \
    SIM_LOAD_FORM(X, Name##_post, Size, Signed, Addressing::PostIndexed)  \
    SIM_LOAD_FORM(X, Name##_register, Size, Signed, Addressing::Register) \
    SIM_LOAD_FORM(X, Name##_literal, Size, Signed, Addressing::Literal)
#define SIM_STORES(X, Name, Size)                                  \
    SIM_STORE_FORM(X, Name##_offset, Size, Addressing::Offset)     \
    SIM_STORE_FORM(X, Name##_pre, Size, Addressing::PreIndexed)    \
    SIM_STORE_FORM(X, Name##_post, Size, Addressing::PostIndexed)  \
    SIM_STORE_FORM(X, Name##_register, Size, Addressing::Register)
#define SIM_DUAL(X, Name, Load, A) X(Name, (dualHandler<Load, A>), (dualInMemory<Load, A>))

#define SIM_FP(X, Op) X(fp_##Op, (fpArithmeticHandler<FpOp::Op>))

// Handlers of the registers alone: they read and write nothing else (not PC, the counts or
// memory) and never fault, so their labels leave the core's copies of the counts as they are.
#define SIM_REGISTER_ONLY(X)                                                              \
    SIM_DP_FORMS(X, And)                                                                  \
    SIM_DP_FORMS(X, Bic)                                                                  \
    SIM_DP_FORMS(X, Orr)                                                                  \
    SIM_DP_FORMS(X, Orn)                                                                  \
    SIM_DP_FORMS(X, Eor)                                                                  \
    SIM_DP_FORMS(X, Add)                                                                  \
    SIM_DP_FORMS(X, Adc)                                                                  \
    SIM_DP_FORMS(X, Sub)                                                                  \
    SIM_DP_FORMS( X, Sbc)                                                                 \
    SIM_DP_FORMS(X, Rsb)                                                                  \
    SIM_DP_FORMS(X, Mvn)                                                                  \
    SIM_DP_FORMS(X, Mov)                                                                  \
    X(Mov_rsr, (dataProcessingHandler<DpOp::Mov, false, Operand::RegShiftedReg, false>))  \
    X( Mov_rsrs, (dataProcessingHandler<DpOp::Mov, true, Operand::RegShiftedReg, false>)) \
    SIM_DP_CARRY(X, And)                                                                  \
    SIM_DP_CARRY(X, Bic)                                                                  \
    SIM_DP_CARRY(X, Orr)                                                                  \
    SIM_DP_CARRY(X, Orn)                                                                  \
    SIM_DP_CARRY(X, Eor)                                                                  \
    SIM_DP_CARRY( X, Mov)                                                                 \
    SIM_DP_CARRY(X, Mvn)                                                                  \
    SIM_DP_COMPARE(X, Tst)                                                                \
    SIM_DP_COMPARE(X, Teq)                                                                \
    SIM_DP_COMPARE(X, Cmp)                                                                \
    SIM_DP_COMPARE(X, Cmn)                                                                \
    X(Tst_immc, (dataProcessingHandler<DpOp::Tst, true, Operand::ImmCarry, false>))       \
    X(Add_imm_sp, (dataProcessingHandler<DpOp::Add, false, Operand::Imm, true>))          \
    X(Sub_imm_sp, (dataProcessingHandler<DpOp::Sub, false, Operand::Imm, true>))          \
    X( Mov_reg_sp, (dataProcessingHandler<DpOp::Mov, false, Operand::Reg, true>))         \
    X(movt, moveTopHandler)                                                               \
    X(bfi, bitFieldHandler<BitField::Bfi>)                                                \
    X( bfc, bitFieldHandler<BitField::Bfc>)                                               \
    X(sbfx, bitFieldHandler<BitField::Sbfx>)                                              \
    X(ubfx, bitFieldHandler<BitField::Ubfx>)                                              \
    X(sxtb, (extendHandler<Extend::Sxtb, false>))                                         \
    X(sxth, (extendHandler<Extend::Sxth, false>))                                         \
    X(uxtb, (extendHandler<Extend::Uxtb, false>))                                         \
    X(uxth, (extendHandler<Extend::Uxth, false>))                                         \
    X( uxtab, (extendHandler<Extend::Uxtb, true>))                                        \
    X(uxtah, (extendHandler<Extend::Uxth, true>))                                         \
    X( rev, miscHandler<Misc::Rev>)                                                       \
    X(rev16, miscHandler<Misc::Rev16>)                                                    \
    X(rbit, miscHandler<Misc::Rbit>)                                                      \
    X(clz, miscHandler<Misc::Clz>)                                                        \
    X( mul, (multiplyHandler<MulOp::Mul, false>))                                         \
    X(muls, (multiplyHandler<MulOp::Mul, true>))                                          \
    X( mla, (multiplyHandler<MulOp::Mla, false>))                                         \
    X(mls, (multiplyHandler<MulOp::Mls, false>))                                          \
    X( smull, (multiplyHandler<MulOp::Smull, false>))                                     \
    X(umull, (multiplyHandler<MulOp::Umull, false>))                                      \
    X( smlal, (multiplyHandler<MulOp::Smlal, false>))                                     \
    X(umlal, (multiplyHandler<MulOp::Umlal, false>))                                      \
    X(nop, hintHandler<Hint::Nop>)                                                        \
    X(dmb, barrierHandler)

// Handlers that go on to the next instruction in line and have a form for the loop's common
// case, which needs neither the core's pc nor its counts (a load or store of plain memory).
// First the single loads and stores, whose form counts their cycles itself.
#define SIM_SINGLE_LOADS_STORES(X)                                          \
    SIM_LOADS(X, ldr, 4, false)                                             \
    SIM_LOADS(X, ldrh, 2, false)                                            \
    SIM_LOADS(X, ldrsh, 2, true)                                            \
    SIM_LOADS(X, ldrb, 1, false)                                            \
    SIM_LOADS(X, ldrsb, 1, true)                                            \
    SIM_STORES(X, str, 4)                                                   \
    SIM_STORES(X, strh, 2)                                                  \
    SIM_STORES(X, strb, 1)
#define SIM_SEQUENTIAL_IN_LINE(X)                                           \
    SIM_SINGLE_LOADS_STORES(X)                                              \
    SIM_DUAL(X, ldrd_offset, true, Addressing::Offset)                      \
    SIM_DUAL(X, ldrd_pre, true, Addressing::PreIndexed)                     \
    SIM_DUAL(X, ldrd_post, true, Addressing::PostIndexed)                   \
    SIM_DUAL(X, ldrd_literal, true, Addressing::Literal)                    \
    SIM_DUAL(X, strd_offset, false, Addressing::Offset)                     \
    SIM_DUAL(X, strd_pre, false, Addressing::PreIndexed)                    \
    SIM_DUAL(X, strd_post, false, Addressing::PostIndexed)                  \
    X(stmia, (multipleHandler<false, false>), storeMultipleInMemory<false>) \
    X(stmdb, (multipleHandler<false, true>), storeMultipleInMemory<true>)

// The other handlers that go on to the next instruction in line.
#define SIM_SEQUENTIAL(X)                                       \
    X(sdiv, (multiplyHandler<MulOp::Sdiv, false>))              \
    X(udiv, (multiplyHandler<MulOp::Udiv, false>))              \
    SIM_FP(X, Vmla)                                             \
    SIM_FP(X, Vmls)                                             \
    SIM_FP(X, Vnmla)                                            \
    SIM_FP(X, Vnmls)                                            \
    SIM_FP(X, Vnmul)                                            \
    SIM_FP(X, Vmul)                                             \
    SIM_FP(X, Vadd)                                             \
    SIM_FP(X, Vsub)                                             \
    SIM_FP(X, Vdiv)                                             \
    SIM_FP(X, Vfma)                                             \
    SIM_FP(X, Vfms)                                             \
    SIM_FP(X, Vfnma)                                            \
    SIM_FP(X, Vfnms)                                            \
    SIM_FP(X, VmovImm)                                          \
    SIM_FP(X, VmovReg)                                          \
    SIM_FP(X, Vabs)                                             \
    SIM_FP(X, Vneg)                                             \
    SIM_FP(X, Vsqrt)                                            \
    SIM_FP(X, Vcmp)                                             \
    SIM_FP(X, Vcmpe)                                            \
    SIM_FP(X, VcmpZero)                                         \
    SIM_FP(X, VcmpeZero)                                        \
    SIM_FP(X, VcvtToInt)                                        \
    SIM_FP(X, VcvtToIntRounded)                                 \
    SIM_FP(X, VcvtFromInt)                                      \
    X(vldr, (fpLoadStoreHandler<true, false>))                  \
    X(vldr_d, (fpLoadStoreHandler<true, true>))                 \
    X(vstr, (fpLoadStoreHandler<false, false>))                 \
    X(vstr_d, (fpLoadStoreHandler<false, true>))                \
    X(vldm, fpMultipleHandler<true>)                            \
    X(vstm, fpMultipleHandler<false>)                           \
    X(vmov_to_core, fpMoveHandler<FpMove::ToCore>)              \
    X(vmov_from_core, fpMoveHandler<FpMove::FromCore>)          \
    X(vmov_pair_to_core, fpMoveHandler<FpMove::PairToCore>)     \
    X(vmov_pair_from_core, fpMoveHandler<FpMove::PairFromCore>) \
    X(vmrs, fpMoveHandler<FpMove::Vmrs>)                        \
    X(vmrs_flags, fpMoveHandler<FpMove::VmrsFlags>)             \
    X(vmsr, fpMoveHandler<FpMove::Vmsr>)

// A conditional branch for each condition (EQ to LE), with its form for the loop.
#define SIM_CONDITIONS(X, name, handler, inLine) \
    X(name##_eq, handler<0>, inLine<0>)          \
    X(name##_ne, handler<1>, inLine<1>)          \
    X(name##_cs, handler<2>, inLine<2>)          \
    X(name##_cc, handler<3>, inLine<3>)          \
    X(name##_mi, handler<4>, inLine<4>)          \
    X(name##_pl, handler<5>, inLine<5>)          \
    X(name##_vs, handler<6>, inLine<6>)          \
    X(name##_vc, handler<7>, inLine<7>)          \
    X(name##_hi, handler<8>, inLine<8>)          \
    X(name##_ls, handler<9>, inLine<9>)          \
    X(name##_ge, handler<10>, inLine<10>)        \
    X(name##_lt, handler<11>, inLine<11>)        \
    X(name##_gt, handler<12>, inLine<12>)        \
    X(name##_le, handler<13>, inLine<13>)

// Handlers that give the next address themselves (the branches, and what may load PC) and have
// a form for the loop's common case: a branch to Thumb code that pass replay does not look at.
// First those whose target the decoder knew: in flash (or the loop would not give them this
// label), so that the loop goes to its entry directly.
#define SIM_DIRECT_BRANCHES(X)                                                                      \
    X(b, branchHandler, branchInLine)                                                               \
    SIM_CONDITIONS(X, b_cond, branchConditionalHandler, branchConditionalInLine)                    \
    X(b_back, branchBackHandler, branchBackInLine)                                                  \
    SIM_CONDITIONS(X, b_cond_back, branchConditionalBackHandler, branchConditionalBackInLine)       \
    X(bl, branchLinkHandler, branchLinkInLine)                                                      \
    X(cbz, compareBranchHandler<false>, compareBranchInLine<false>)                                 \
    X(cbnz, compareBranchHandler<true>, compareBranchInLine<true>)

// Those that branch to a register's or a loaded word's address.
#define SIM_BRANCHES_IN_LINE(X)                                                                     \
    X(bx, branchExchangeHandler, branchExchangeInLine)                                              \
    X(blx, branchLinkExchangeHandler, branchLinkExchangeInLine)                                     \
    X(ldmia, (multipleHandler<true, false>), (multipleInMemory<true, false>))                       \
    X(ldmdb, (multipleHandler<true, true>), (multipleInMemory<true, true>))                         \
    X(ldr_pc_offset, loadPcHandler<Addressing::Offset>, loadPcInMemory<Addressing::Offset>)         \
    X(ldr_pc_post, loadPcHandler<Addressing::PostIndexed>, loadPcInMemory<Addressing::PostIndexed>) \
    X(ldr_pc_register, loadPcHandler<Addressing::Register>, loadPcInMemory<Addressing::Register>)   \
    X(ldr_pc_literal, loadPcHandler<Addressing::Literal>, loadPcInMemory<Addressing::Literal>)

// The other branches.
#define SIM_BRANCHES(X)               \
    X(add_pc, addPcHandler)           \
    X(mov_pc, movPcHandler)           \
    X(tbb, tableBranchHandler<false>) \
    X(tbh, tableBranchHandler<true>)
// clang-format on

#define SIM_HANDLER(name, handler) Handler{handler},
#define SIM_HANDLER_IN_LINE(name, handler, inLine) Handler{handler},
constexpr Handler kRegisterOnly[] = {SIM_REGISTER_ONLY(SIM_HANDLER)};
constexpr Handler kSequentialInLine[] = {SIM_SEQUENTIAL_IN_LINE(SIM_HANDLER_IN_LINE)};
constexpr Handler kSequential[] = {SIM_SEQUENTIAL(SIM_HANDLER)};
constexpr Handler kDirectBranches[] = {SIM_DIRECT_BRANCHES(SIM_HANDLER_IN_LINE)};
constexpr Handler kBranchesInLine[] = {SIM_BRANCHES_IN_LINE(SIM_HANDLER_IN_LINE)};
constexpr Handler kBranches[] = {SIM_BRANCHES(SIM_HANDLER)};
constexpr unsigned kConditions = 14;
// What the table gives every instruction of the registers alone: their labels count it (any
// other runs through the handler pointer).
constexpr unsigned kRegisterOnlyCycles = cycles::kDataProcessing;

// The labels' places in the loop's table: 0 not decoded, 1 through the handler pointer, then two
// a handler (16 and 32 bits), in the order of the lists above. An entry holds its label's address.
constexpr std::uint16_t kNotDecoded = 0, kThroughPointer = 1, kFirstInlined = 2;

// The labels' addresses, which the loop publishes before anything is decoded (Core::Core).
const void* const* publishedLabels = nullptr;

Instruction elsewhereEntry;  // what the loop finds outside flash: fetched the full way

bool comparison(Handler handler) {
    for (const DpOp op : {DpOp::Tst, DpOp::Teq, DpOp::Cmp, DpOp::Cmn})
        for (const Operand operand : {Operand::Imm, Operand::ImmCarry, Operand::Reg, Operand::ShiftedReg})
            for (const unsigned shift : {Lsl, Lsr, Asr, Ror})
                if (handler == dataProcessing(false, op, true, operand, shift)) return true;
    return false;
}

}  // namespace

namespace {

std::uint16_t labelNumber(const Instruction& in, bool inFlash) {
    static const std::unordered_map<Handler, std::uint16_t> kIndex = [] {
        std::unordered_map<Handler, std::uint16_t> index;
        std::uint16_t n = 0;
        for (const auto& list : {std::span<const Handler>{kRegisterOnly}, std::span<const Handler>{kSequentialInLine},
                                 std::span<const Handler>{kSequential}, std::span<const Handler>{kDirectBranches},
                                 std::span<const Handler>{kBranchesInLine}, std::span<const Handler>{kBranches}})
            for (const Handler h : list) index.emplace(h, n++);
        return index;
    }();
    // The decoder's handlers that the loop has in more specific forms (those of one condition),
    // and the comparisons, which the decoder gives the PC's number for the result they do not
    // write (the others that name PC read it, and run through their handler, which sets r15).
    static const std::array<Handler, kConditions> kForward{
        SIM_CONDITIONS(SIM_HANDLER_IN_LINE, , branchConditionalHandler, branchConditionalInLine)};
    static const std::array<Handler, kConditions> kBack{
        SIM_CONDITIONS(SIM_HANDLER_IN_LINE, , branchConditionalBackHandler, branchConditionalBackInLine)};
    Handler handler = in.run;
    if (handler == exec::withPc() && comparison(in.runInIt) && in.rn != kPc && in.rm != kPc && in.ra != kPc)
        handler = in.runInIt;
    if (handler == exec::branchConditional() && in.cond < kConditions) handler = kForward[in.cond];
    if (handler == exec::branchConditionalBack() && in.cond < kConditions) handler = kBack[in.cond];
    static const std::unordered_set<Handler> kDirect(std::begin(kDirectBranches), std::end(kDirectBranches));
    static const std::unordered_set<Handler> kSingle{SIM_SINGLE_LOADS_STORES(SIM_HANDLER_IN_LINE)};
    static const std::unordered_set<Handler> kRegisters(std::begin(kRegisterOnly), std::end(kRegisterOnly));
    const auto found = inFlash ? kIndex.find(handler) : kIndex.end();
    if (found == kIndex.end() || (kDirect.contains(handler) && in.imm >= Core::kFlashSize) ||
        (kSingle.contains(handler) && in.cycles != cycles::kLoadStore) ||
        (kRegisters.contains(handler) && in.cycles != kRegisterOnlyCycles))
        return kThroughPointer;
    return static_cast<std::uint16_t>(kFirstInlined + 2 * found->second + (in.size == 4 ? 1 : 0));
}

}  // namespace

const void* Core::plainLoopLabel(const Instruction& in, bool inFlash) {
    return publishedLabels[labelNumber(in, inFlash)];
}

const void* Core::notDecodedLabel() { return publishedLabels[kNotDecoded]; }
#undef SIM_HANDLER
#undef SIM_HANDLER_IN_LINE

// Flattened: the handlers and what they call inline are compiled into their labels.
[[gnu::flatten]] void Core::executePlain(bool publishLabels) {
#define SIM_LABELS(name, handler) &&name##_2, &&name##_4,
#define SIM_LABELS_IN_LINE(name, handler, inLine) &&name##_2, &&name##_4,
    static const void* const kLabels[] = {&&notDecoded, &&throughPointer,
                                          SIM_REGISTER_ONLY(SIM_LABELS) SIM_SEQUENTIAL_IN_LINE(SIM_LABELS_IN_LINE)
                                              SIM_SEQUENTIAL(SIM_LABELS) SIM_DIRECT_BRANCHES(SIM_LABELS_IN_LINE)
                                                  SIM_BRANCHES_IN_LINE(SIM_LABELS_IN_LINE) SIM_BRANCHES(SIM_LABELS)};
#undef SIM_LABELS
#undef SIM_LABELS_IN_LINE
    if (publishLabels) {
        publishedLabels = kLabels;
        elsewhereEntry.label = kLabels[kNotDecoded];
        return;
    }
    checked = false;
    // The entry of the instruction executing (or of the next one, between instructions) and the
    // counts, the core's own while a handler runs. A decoded entry knows its address; the next
    // address is kept apart only where a branch or a handler gave it.
    std::uint32_t address = pc, target = 0;
    std::uint64_t cyc = cycles, exe = executed;
    const Instruction* in = nullptr;
    Instruction* const flashEntries = flashCode.data();
    const auto flashAddress = [flashEntries](const Instruction* entry) {
        return static_cast<std::uint32_t>(entry - flashEntries) * 2;
    };
    // The core's copies for a handler, and back.
#define SIM_SYNC      \
    pc = in->address; \
    cycles = cyc;     \
    executed = exe;
#define SIM_RELOAD \
    cyc = cycles;  \
    exe = executed;
    try {
        if (itstate != 0) goto inItBlock;
        if (cyc >= limit) goto done;
        goto lookUp;

    lookUp:
        in = address < kFlashSize ? &flashEntries[address >> 1] : &elsewhereEntry;
        goto * in->label;

    notDecoded:
        if (in != &elsewhereEntry) address = flashAddress(in);
        pc = address;
        cycles = cyc;
        executed = exe;
        in = &fetchSlow(address);
        goto * in->label;

    throughPointer:
        cyc += in->cycles;
        SIM_SYNC
        address = in->run(*this, *in);
        ++executed;
        SIM_RELOAD
        if (itstate != 0) goto inItBlock;
        if (cyc >= limit) goto done;
        goto lookUp;

    inItBlock:
        // The instructions of an IT block, with their conditions, as the checked loop runs them.
        cycles = cyc;
        executed = exe;
        while (itstate != 0) {
            if (cycles >= limit) break;
            pc = address;
            const Instruction& conditional = fetch(address);
            cycles += conditional.cycles;
            address = executeInIt(conditional);
            ++executed;
        }
        SIM_RELOAD
        if (cyc >= limit) goto done;
        goto lookUp;

        // A handler of the registers alone: the next entry is one (16 bits) or two halfwords on.
#define SIM_REGISTER_ONLY_LABEL(name, handler, size) \
    name##_##size : cyc += kRegisterOnlyCycles;      \
    handler(*this, *in);                             \
    ++exe;                                           \
    in += size / 2;                                  \
    if (cyc >= limit) goto doneInLine;               \
    goto * in->label;
#define SIM_REGISTER_ONLY_LABELS(name, handler) \
    SIM_REGISTER_ONLY_LABEL(name, handler, 2)   \
    SIM_REGISTER_ONLY_LABEL(name, handler, 4)
        SIM_REGISTER_ONLY(SIM_REGISTER_ONLY_LABELS)
#undef SIM_REGISTER_ONLY_LABELS
#undef SIM_REGISTER_ONLY_LABEL

        // Another that goes on in line, with the core's pc and counts up to date for it.
#define SIM_SEQUENTIAL_LABEL(entry, handler, size) \
    entry:                                         \
    cyc += in->cycles;                             \
    SIM_SYNC                                       \
    handler(*this, *in);                           \
    SIM_RELOAD                                     \
    ++exe;                                         \
    in += size / 2;                                \
    if (cyc >= limit) goto doneInLine;             \
    goto * in->label;
#define SIM_SEQUENTIAL_LABELS(name, handler)   \
    SIM_SEQUENTIAL_LABEL(name##_2, handler, 2) \
    SIM_SEQUENTIAL_LABEL(name##_4, handler, 4)
        SIM_SEQUENTIAL(SIM_SEQUENTIAL_LABELS)
        // One with a form for the common case: that first, else the handler.
#define SIM_SEQUENTIAL_IN_LINE_LABEL(name, handler, inLine, size)                           \
    name##_##size : if (!inLine(*this, *in, cyc, loadStoreEnd)) goto name##_handler_##size; \
    ++exe;                                                                                  \
    in += size / 2;                                                                         \
    if (cyc >= limit) goto doneInLine;                                                      \
    goto * in->label;                                                                       \
    SIM_SEQUENTIAL_LABEL(name##_handler_##size, handler, size)
#define SIM_SEQUENTIAL_IN_LINE_LABELS(name, handler, inLine) \
    SIM_SEQUENTIAL_IN_LINE_LABEL(name, handler, inLine, 2)   \
    SIM_SEQUENTIAL_IN_LINE_LABEL(name, handler, inLine, 4)
        SIM_SEQUENTIAL_IN_LINE(SIM_SEQUENTIAL_IN_LINE_LABELS)
#undef SIM_SEQUENTIAL_IN_LINE_LABELS
#undef SIM_SEQUENTIAL_IN_LINE_LABEL
#undef SIM_SEQUENTIAL_LABELS
#undef SIM_SEQUENTIAL_LABEL

        // A branch: its handler gives the next address, and may have counted passes of a loop.
#define SIM_BRANCH_LABEL(entry, handler) \
    entry:                               \
    cyc += in->cycles;                   \
    SIM_SYNC                             \
    address = handler(*this, *in);       \
    ++executed;                          \
    SIM_RELOAD                           \
    if (cyc >= limit) goto done;         \
    goto lookUp;
#define SIM_BRANCH_LABELS(name, handler) \
    SIM_BRANCH_LABEL(name##_2, handler)  \
    SIM_BRANCH_LABEL(name##_4, handler)
        SIM_BRANCHES(SIM_BRANCH_LABELS)
        // One with a form for the common case: that first, else the handler.
#define SIM_BRANCH_IN_LINE_LABEL(name, handler, inLine, size)                         \
    name##_##size : if (!inLine(*this, *in, cyc, target)) goto name##_handler_##size; \
    ++exe;                                                                            \
    address = target;                                                                 \
    if (cyc >= limit) goto done;                                                      \
    goto lookUp;                                                                      \
    SIM_BRANCH_LABEL(name##_handler_##size, handler)
#define SIM_BRANCH_IN_LINE_LABELS(name, handler, inLine) \
    SIM_BRANCH_IN_LINE_LABEL(name, handler, inLine, 2)   \
    SIM_BRANCH_IN_LINE_LABEL(name, handler, inLine, 4)
        SIM_BRANCHES_IN_LINE(SIM_BRANCH_IN_LINE_LABELS)
        // A direct one: the next instruction is in flash, with an entry (one past its end too).
#define SIM_DIRECT_BRANCH_LABEL(name, handler, inLine, size)                          \
    name##_##size : if (!inLine(*this, *in, cyc, target)) goto name##_handler_##size; \
    ++exe;                                                                            \
    in = &flashEntries[target >> 1];                                                  \
    if (cyc >= limit) goto doneInLine;                                                \
    goto * in->label;                                                                 \
    SIM_BRANCH_LABEL(name##_handler_##size, handler)
#define SIM_DIRECT_BRANCH_LABELS(name, handler, inLine) \
    SIM_DIRECT_BRANCH_LABEL(name, handler, inLine, 2)   \
    SIM_DIRECT_BRANCH_LABEL(name, handler, inLine, 4)
        SIM_DIRECT_BRANCHES(SIM_DIRECT_BRANCH_LABELS)
#undef SIM_DIRECT_BRANCH_LABELS
#undef SIM_DIRECT_BRANCH_LABEL
#undef SIM_BRANCH_IN_LINE_LABELS
#undef SIM_BRANCH_IN_LINE_LABEL
#undef SIM_BRANCH_LABELS
#undef SIM_BRANCH_LABEL

    doneInLine:
        // After an instruction that went on in line in flash: its successor's entry.
        address = flashAddress(in);
    done:
        pc = address;
        cycles = cyc;
        executed = exe;
    } catch (const InstructionAbort&) {
        finishAbort();
    } catch (...) {
        abandonInstruction();
    }
#undef SIM_SYNC
#undef SIM_RELOAD
    checked = false;
}

}  // namespace sim
