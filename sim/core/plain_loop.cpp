// The plain loop: the run loop of a chunk that nothing needs to look at between instructions
// (no breakpoint, step, run address or idle skipping's closer look). It is direct-threaded: each
// common handler, for each instruction size, has a label of its own in one function that runs
// the handler inlined and jumps straight to the next instruction's label, so that dispatching
// an instruction is one indirect jump, predicted per handler. The cycle and instruction counts
// and the next address stay in registers; the core's copies are brought up to date before
// every handler that may read them, and when the loop ends.
//
// Only flash holds labels of inlined handlers: an instruction there that is not a branch goes
// on to the entry one or two halfwords further, decoded or not. SRAM and ROM code, whose
// entries are checked against memory at every fetch, and the handlers not listed here run
// through their handler pointer and a full fetch, as the checked loop runs everything.
//
// An instruction that faults throws InstructionAbort with the core's pc, cycles and executed
// as they were when it started (its handler may have counted cycles of its own).
#include <algorithm>
#include <array>
#include <unordered_map>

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

// The data-processing forms of one operation: by operand, with and without the flags.
#define SIM_DP_FORMS(X, Op)                                                              \
    X(Op##_imm, (dataProcessingHandler<DpOp::Op, false, Operand::Imm, false>))         \
    X(Op##_imms, (dataProcessingHandler<DpOp::Op, true, Operand::Imm, false>))         \
    X(Op##_reg, (dataProcessingHandler<DpOp::Op, false, Operand::Reg, false>))         \
    X(Op##_regs, (dataProcessingHandler<DpOp::Op, true, Operand::Reg, false>))         \
    X(Op##_lsl, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Lsl>))               \
    X(Op##_lsls, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsl>))               \
    X(Op##_lsr, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Lsr>))               \
    X(Op##_lsrs, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsr>))               \
    X(Op##_asr, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Asr>))               \
    X(Op##_asrs, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Asr>))               \
    X(Op##_ror, (dataProcessingHandler<DpOp::Op, false, Operand::ShiftedReg, false, Ror>))               \
    X(Op##_rors, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Ror>))
// The logical operations' rotated immediates, which set the carry.
#define SIM_DP_CARRY(X, Op)                                                              \
    X(Op##_immc, (dataProcessingHandler<DpOp::Op, false, Operand::ImmCarry, false>))   \
    X(Op##_immcs, (dataProcessingHandler<DpOp::Op, true, Operand::ImmCarry, false>))
// Comparisons set the flags only.
#define SIM_DP_COMPARE(X, Op)                                                            \
    X(Op##_imm, (dataProcessingHandler<DpOp::Op, true, Operand::Imm, false>))          \
    X(Op##_reg, (dataProcessingHandler<DpOp::Op, true, Operand::Reg, false>))          \
    X(Op##_lsl, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsl>)) \
    X(Op##_lsr, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Lsr>)) \
    X(Op##_asr, (dataProcessingHandler<DpOp::Op, true, Operand::ShiftedReg, false, Asr>))

#define SIM_LOADS(X, Name, Size, Signed)                                                         \
    X(Name##_offset, (loadStoreHandler<Size, Signed, true, Addressing::Offset>))                \
    X(Name##_pre, (loadStoreHandler<Size, Signed, true, Addressing::PreIndexed>))               \
    X(Name##_post, (loadStoreHandler<Size, Signed, true, Addressing::PostIndexed>))             \
    X(Name##_register, (loadStoreHandler<Size, Signed, true, Addressing::Register>))            \
    X(Name##_literal, (loadStoreHandler<Size, Signed, true, Addressing::Literal>))
#define SIM_STORES(X, Name, Size)                                                                \
    X(Name##_offset, (loadStoreHandler<Size, false, false, Addressing::Offset>))                \
    X(Name##_pre, (loadStoreHandler<Size, false, false, Addressing::PreIndexed>))               \
    X(Name##_post, (loadStoreHandler<Size, false, false, Addressing::PostIndexed>))             \
    X(Name##_register, (loadStoreHandler<Size, false, false, Addressing::Register>))

#define SIM_FP(X, Op) X(fp_##Op, (fpArithmeticHandler<FpOp::Op>))

// Handlers of the registers alone: they read and write nothing else (not PC, the counts or
// memory) and never fault, so their labels leave the core's copies of the counts as they are.
#define SIM_REGISTER_ONLY(X)\
    SIM_DP_FORMS(X, And) SIM_DP_FORMS(X, Bic) SIM_DP_FORMS(X, Orr)                                    \
    SIM_DP_FORMS(X, Orn) SIM_DP_FORMS(X, Eor) SIM_DP_FORMS(X, Add)                                    \
    SIM_DP_FORMS(X, Adc) SIM_DP_FORMS(X, Sub) SIM_DP_FORMS(X, Sbc)                                    \
    SIM_DP_FORMS(X, Rsb) SIM_DP_FORMS(X, Mvn)                                                         \
    SIM_DP_FORMS(X, Mov)                                                                              \
    X(Mov_rsr, (dataProcessingHandler<DpOp::Mov, false, Operand::RegShiftedReg, false>))              \
    X(Mov_rsrs, (dataProcessingHandler<DpOp::Mov, true, Operand::RegShiftedReg, false>))              \
    SIM_DP_CARRY(X, And) SIM_DP_CARRY(X, Bic) SIM_DP_CARRY(X, Orr) SIM_DP_CARRY(X, Orn)               \
    SIM_DP_CARRY(X, Eor) SIM_DP_CARRY(X, Mov) SIM_DP_CARRY(X, Mvn)                                    \
    SIM_DP_COMPARE(X, Tst) SIM_DP_COMPARE(X, Teq) SIM_DP_COMPARE(X, Cmp) SIM_DP_COMPARE(X, Cmn)       \
    X(Tst_immc, (dataProcessingHandler<DpOp::Tst, true, Operand::ImmCarry, false>))                   \
    X(Add_imm_sp, (dataProcessingHandler<DpOp::Add, false, Operand::Imm, true>))                      \
    X(Sub_imm_sp, (dataProcessingHandler<DpOp::Sub, false, Operand::Imm, true>))                      \
    X(Mov_reg_sp, (dataProcessingHandler<DpOp::Mov, false, Operand::Reg, true>))                      \
    X(movt, moveTopHandler)                                                                           \
    X(bfi, bitFieldHandler<BitField::Bfi>)                                                            \
    X(bfc, bitFieldHandler<BitField::Bfc>)                                                            \
    X(sbfx, bitFieldHandler<BitField::Sbfx>)                                                          \
    X(ubfx, bitFieldHandler<BitField::Ubfx>)                                                          \
    X(sxtb, (extendHandler<Extend::Sxtb, false>))                                                     \
    X(sxth, (extendHandler<Extend::Sxth, false>))                                                     \
    X(uxtb, (extendHandler<Extend::Uxtb, false>))                                                     \
    X(uxth, (extendHandler<Extend::Uxth, false>))                                                     \
    X(uxtab, (extendHandler<Extend::Uxtb, true>))                                                     \
    X(uxtah, (extendHandler<Extend::Uxth, true>))                                                     \
    X(rev, miscHandler<Misc::Rev>)                                                                    \
    X(rev16, miscHandler<Misc::Rev16>)                                                                \
    X(rbit, miscHandler<Misc::Rbit>)                                                                  \
    X(clz, miscHandler<Misc::Clz>)                                                                    \
    X(mul, (multiplyHandler<MulOp::Mul, false>))                                                      \
    X(muls, (multiplyHandler<MulOp::Mul, true>))                                                      \
    X(mla, (multiplyHandler<MulOp::Mla, false>))                                                      \
    X(mls, (multiplyHandler<MulOp::Mls, false>))                                                      \
    X(smull, (multiplyHandler<MulOp::Smull, false>))                                                  \
    X(umull, (multiplyHandler<MulOp::Umull, false>))                                                  \
    X(smlal, (multiplyHandler<MulOp::Smlal, false>))                                                  \
    X(umlal, (multiplyHandler<MulOp::Umlal, false>))                                                  \
    X(nop, hintHandler<Hint::Nop>)                                                                    \
    X(dmb, barrierHandler)

// The other handlers that go on to the next instruction in line.
#define SIM_SEQUENTIAL(X)         \
    X(sdiv, (multiplyHandler<MulOp::Sdiv, false>))                                                    \
    X(udiv, (multiplyHandler<MulOp::Udiv, false>))                                                    \
    SIM_LOADS(X, ldr, 4, false) SIM_LOADS(X, ldrh, 2, false) SIM_LOADS(X, ldrsh, 2, true)             \
    SIM_LOADS(X, ldrb, 1, false) SIM_LOADS(X, ldrsb, 1, true)                                         \
    SIM_STORES(X, str, 4) SIM_STORES(X, strh, 2) SIM_STORES(X, strb, 1)                               \
    X(ldrd_offset, (dualHandler<true, Addressing::Offset>))                                           \
    X(ldrd_pre, (dualHandler<true, Addressing::PreIndexed>))                                          \
    X(ldrd_post, (dualHandler<true, Addressing::PostIndexed>))                                        \
    X(ldrd_literal, (dualHandler<true, Addressing::Literal>))                                         \
    X(strd_offset, (dualHandler<false, Addressing::Offset>))                                          \
    X(strd_pre, (dualHandler<false, Addressing::PreIndexed>))                                         \
    X(strd_post, (dualHandler<false, Addressing::PostIndexed>))                                       \
    X(stmia, (multipleHandler<false, false>))                                                         \
    X(stmdb, (multipleHandler<false, true>))                                                          \
    SIM_FP(X, Vmla) SIM_FP(X, Vmls) SIM_FP(X, Vnmla) SIM_FP(X, Vnmls) SIM_FP(X, Vnmul) SIM_FP(X, Vmul)\
    SIM_FP(X, Vadd) SIM_FP(X, Vsub) SIM_FP(X, Vdiv) SIM_FP(X, Vfma) SIM_FP(X, Vfms) SIM_FP(X, Vfnma)  \
    SIM_FP(X, Vfnms) SIM_FP(X, VmovImm) SIM_FP(X, VmovReg) SIM_FP(X, Vabs) SIM_FP(X, Vneg)            \
    SIM_FP(X, Vsqrt) SIM_FP(X, Vcmp) SIM_FP(X, Vcmpe) SIM_FP(X, VcmpZero) SIM_FP(X, VcmpeZero)        \
    SIM_FP(X, VcvtToInt) SIM_FP(X, VcvtToIntRounded) SIM_FP(X, VcvtFromInt)                           \
    X(vldr, (fpLoadStoreHandler<true, false>))                                                        \
    X(vldr_d, (fpLoadStoreHandler<true, true>))                                                       \
    X(vstr, (fpLoadStoreHandler<false, false>))                                                       \
    X(vstr_d, (fpLoadStoreHandler<false, true>))                                                      \
    X(vldm, fpMultipleHandler<true>)                                                                  \
    X(vstm, fpMultipleHandler<false>)                                                                 \
    X(vmov_to_core, fpMoveHandler<FpMove::ToCore>)                                                    \
    X(vmov_from_core, fpMoveHandler<FpMove::FromCore>)                                                \
    X(vmov_pair_to_core, fpMoveHandler<FpMove::PairToCore>)                                           \
    X(vmov_pair_from_core, fpMoveHandler<FpMove::PairFromCore>)                                       \
    X(vmrs, fpMoveHandler<FpMove::Vmrs>)                                                              \
    X(vmrs_flags, fpMoveHandler<FpMove::VmrsFlags>)                                                   \
    X(vmsr, fpMoveHandler<FpMove::Vmsr>)

// A conditional branch for each condition (EQ to LE).
#define SIM_CONDITIONS(X, name, handler)                                                                     \
    X(name##_eq, handler<0>) X(name##_ne, handler<1>) X(name##_cs, handler<2>) X(name##_cc, handler<3>)       \
    X(name##_mi, handler<4>) X(name##_pl, handler<5>) X(name##_vs, handler<6>) X(name##_vc, handler<7>)       \
    X(name##_hi, handler<8>) X(name##_ls, handler<9>) X(name##_ge, handler<10>) X(name##_lt, handler<11>)     \
    X(name##_gt, handler<12>) X(name##_le, handler<13>)

// Handlers that give the next address themselves: the branches, and what may load PC.
#define SIM_BRANCHES(X)                                              \
    X(b, branchHandler)                                              \
    SIM_CONDITIONS(X, b_cond, branchConditionalHandler)              \
    X(b_back, branchBackHandler)                                     \
    SIM_CONDITIONS(X, b_cond_back, branchConditionalBackHandler)     \
    X(bl, branchLinkHandler)                                         \
    X(bx, branchExchangeHandler)                                     \
    X(blx, branchLinkExchangeHandler)                                \
    X(cbz, compareBranchHandler<false>)                              \
    X(cbnz, compareBranchHandler<true>)                              \
    X(ldmia, (multipleHandler<true, false>))                         \
    X(ldmdb, (multipleHandler<true, true>))                          \
    X(ldr_pc_offset, loadPcHandler<Addressing::Offset>)              \
    X(ldr_pc_post, loadPcHandler<Addressing::PostIndexed>)           \
    X(ldr_pc_register, loadPcHandler<Addressing::Register>)          \
    X(ldr_pc_literal, loadPcHandler<Addressing::Literal>)            \
    X(add_pc, addPcHandler)                                          \
    X(mov_pc, movPcHandler)                                          \
    X(tbb, tableBranchHandler<false>)                                \
    X(tbh, tableBranchHandler<true>)

#define SIM_HANDLER(name, handler) Handler{handler},
constexpr Handler kRegisterOnly[] = {SIM_REGISTER_ONLY(SIM_HANDLER)};
constexpr Handler kSequential[] = {SIM_SEQUENTIAL(SIM_HANDLER)};
constexpr Handler kBranches[] = {SIM_BRANCHES(SIM_HANDLER)};
constexpr unsigned kConditions = 14;

// Label numbers: 0 not decoded, 1 through the handler pointer, then two a handler (16 and 32
// bits), in the order of the lists above.
constexpr std::uint16_t kNotDecoded = 0, kThroughPointer = 1, kFirstInlined = 2;

const Instruction kElsewhere{};  // what the loop finds outside flash: fetched the full way

bool comparison(Handler handler) {
    for (const DpOp op : {DpOp::Tst, DpOp::Teq, DpOp::Cmp, DpOp::Cmn})
        for (const Operand operand : {Operand::Imm, Operand::ImmCarry, Operand::Reg, Operand::ShiftedReg})
            for (const unsigned shift : {Lsl, Lsr, Asr, Ror})
                if (handler == dataProcessing(false, op, true, operand, shift)) return true;
    return false;
}

}  // namespace

std::uint16_t Core::plainLoopLabel(const Instruction& in, bool inFlash) {
    static const std::unordered_map<Handler, std::uint16_t> kIndex = [] {
        std::unordered_map<Handler, std::uint16_t> index;
        std::uint16_t n = 0;
        for (const Handler h : kRegisterOnly) index.emplace(h, n++);
        for (const Handler h : kSequential) index.emplace(h, n++);
        for (const Handler h : kBranches) index.emplace(h, n++);
        return index;
    }();
    // The decoder's handlers that the loop has in more specific forms (those of one condition),
    // and the comparisons, which the decoder gives the PC's number for the result they do not
    // write (the others that name PC read it, and run through their handler, which sets r15).
    static const std::array<Handler, kConditions> kForward{SIM_CONDITIONS(SIM_HANDLER, , branchConditionalHandler)};
    static const std::array<Handler, kConditions> kBack{SIM_CONDITIONS(SIM_HANDLER, , branchConditionalBackHandler)};
    Handler handler = in.run;
    if (handler == exec::withPc() && comparison(in.runInIt) && in.rn != kPc && in.rm != kPc && in.ra != kPc)
        handler = in.runInIt;
    if (handler == exec::branchConditional() && in.cond < kConditions) handler = kForward[in.cond];
    if (handler == exec::branchConditionalBack() && in.cond < kConditions) handler = kBack[in.cond];
    const auto found = inFlash ? kIndex.find(handler) : kIndex.end();
    if (found == kIndex.end()) return kThroughPointer;
    return static_cast<std::uint16_t>(kFirstInlined + 2 * found->second + (in.size == 4 ? 1 : 0));
}
#undef SIM_HANDLER

// Flattened: the handlers and what they call inline are compiled into their labels.
[[gnu::flatten]] void Core::executePlain() {
    checked = false;
#define SIM_LABELS(name, handler) &&name##_2, &&name##_4,
    static const void* const kLabels[] = {&&notDecoded, &&throughPointer, SIM_REGISTER_ONLY(SIM_LABELS)
                                                  SIM_SEQUENTIAL(SIM_LABELS) SIM_BRANCHES(SIM_LABELS)};
#undef SIM_LABELS
    // The executing instruction's address (the next one's between instructions), and the counts.
    std::uint32_t address = pc;
    std::uint64_t cyc = cycles, exe = executed;
    const Instruction* in = nullptr;
    try {
        if (itstate != 0) goto inItBlock;
        if (cyc >= limit) goto done;
        goto lookUp;

    lookUp:
        in = address < kFlashSize ? &flashCode[address >> 1] : &kElsewhere;
        goto* kLabels[in->label];

    notDecoded:
        pc = address;
        cycles = cyc;
        executed = exe;
        in = &fetchSlow(address);
        goto* kLabels[in->label];

    throughPointer:
        pc = address;
        cycles = cyc += in->cycles;
        executed = exe;
        address = in->run(*this, *in);
        exe = ++executed;
        cyc = cycles;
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
        cyc = cycles;
        exe = executed;
        if (cyc >= limit) goto done;
        goto lookUp;

        // A handler of the registers alone: the next entry is one (16 bits) or two halfwords on.
#define SIM_REGISTER_ONLY_LABEL(name, handler, size) \
    name##_##size : cyc += in->cycles;               \
    handler(*this, *in);                             \
    ++exe;                                           \
    address += size;                                 \
    in += size / 2;                                  \
    if (cyc >= limit) goto done;                     \
    goto* kLabels[in->label];
#define SIM_REGISTER_ONLY_LABELS(name, handler) \
    SIM_REGISTER_ONLY_LABEL(name, handler, 2)   \
    SIM_REGISTER_ONLY_LABEL(name, handler, 4)
        SIM_REGISTER_ONLY(SIM_REGISTER_ONLY_LABELS)
#undef SIM_REGISTER_ONLY_LABELS
#undef SIM_REGISTER_ONLY_LABEL

        // Another that goes on in line, with the core's pc and counts up to date for it.
#define SIM_SEQUENTIAL_LABEL(name, handler, size) \
    name##_##size : pc = address;                 \
    cycles = cyc += in->cycles;                   \
    executed = exe;                               \
    handler(*this, *in);                          \
    cyc = cycles;                                 \
    ++exe;                                        \
    address += size;                              \
    in += size / 2;                               \
    if (cyc >= limit) goto done;                  \
    goto* kLabels[in->label];
#define SIM_SEQUENTIAL_LABELS(name, handler) \
    SIM_SEQUENTIAL_LABEL(name, handler, 2)   \
    SIM_SEQUENTIAL_LABEL(name, handler, 4)
        SIM_SEQUENTIAL(SIM_SEQUENTIAL_LABELS)
#undef SIM_SEQUENTIAL_LABELS
#undef SIM_SEQUENTIAL_LABEL

        // A branch: its handler gives the next address, and may have counted passes of a loop.
#define SIM_BRANCH_LABEL(name, handler, size) \
    name##_##size : pc = address;             \
    cycles = cyc += in->cycles;               \
    executed = exe;                           \
    address = handler(*this, *in);            \
    exe = executed + 1;                       \
    cyc = cycles;                             \
    if (cyc >= limit) goto done;              \
    in = address < kFlashSize ? &flashCode[address >> 1] : &kElsewhere; \
    goto* kLabels[in->label];
#define SIM_BRANCH_LABELS(name, handler) \
    SIM_BRANCH_LABEL(name, handler, 2)   \
    SIM_BRANCH_LABEL(name, handler, 4)
        SIM_BRANCHES(SIM_BRANCH_LABELS)
#undef SIM_BRANCH_LABELS
#undef SIM_BRANCH_LABEL

    done:
        pc = address;
        cycles = cyc;
        executed = exe;
    } catch (const InstructionAbort&) {
        finishAbort();
    } catch (...) {
        abandonInstruction();
    }
    checked = false;
}

}  // namespace sim
