// Thumb instruction decoding, by the encoding tables of the ARMv7-M architecture: the 16-bit
// encodings, then the 32-bit ones by their op1 / op2 / op fields, then the floating-point
// extension in the coprocessor space. Register choices the architecture calls UNPREDICTABLE
// and that would need a handler of their own (a PC or SP where the form cannot take one) decode
// as UNDEFINED, so that they fault rather than do something the chip may not.
#include "sim/core/decoder.h"

#include <bit>

#include "sim/core/alu.h"
#include "sim/core/core.h"
#include "sim/core/exec.h"
#include "sim/time/cycle_model.h"

namespace sim {

namespace {

using namespace exec;

// Both ends of the field are inclusive, so bits(0x4770, 6, 3) is 0b1110 = 14. A field of all 32
// bits would shift 1u by 32, which C++ leaves undefined, so the width has to stay below that.
unsigned bits(std::uint32_t value, unsigned high, unsigned low) {
    return (value >> low) & ((1u << (high - low + 1)) - 1);
}
bool bit(std::uint32_t value, unsigned n) { return (value >> n) & 1; }

// Helpers that fill an instruction's handler, cycles and fields.
struct Builder {
    // The caller's instruction, filled in place. Decoders write fields as soon as they have
    // extracted them, often before they know the encoding is valid, so a rejected one keeps
    // whatever was stored.
    Instruction& in;
    std::uint32_t address;
    bool fp = false;  // a floating-point instruction: its register fields name S registers

    // Puts one handler in both slots, for instructions that behave alike inside and outside an IT
    // block. decode() later takes equal slots as the sign that the handler may be wrapped. The
    // cycle count is stored in eight bits, so it must not exceed 255.
    void set(Handler handler, unsigned cycles) {
        in.run = in.runInIt = handler;
        in.cycles = static_cast<std::uint8_t>(cycles);
    }
    // A 16-bit form that sets the flags outside an IT block only.
    void setFlagsOutsideIt(DpOp op, Operand operand) {
        // The handlers are chosen from in.rd and in.shift as they are at this moment, so a caller
        // must fill both first; setting the shift afterwards would leave a handler for the wrong
        // one.
        in.run = dataProcessing(in.rd == kSp, op, true, operand, in.shift);
        in.runInIt = dataProcessing(in.rd == kSp, op, false, operand, in.shift);
        in.cycles = cycles::kDataProcessing;
    }
    // Overwrites both slots with the faulting handler, so a bad encoding is not an error at decode
    // time: the fault comes if the instruction is executed. Callers return straight after it, or a
    // later set() would replace it.
    void undefined() { set(exec::undefined(), 1); }
    // Thumb code reads PC as its own address plus 4, whether the instruction is two or four bytes
    // long. Branch offsets count from here.
    std::uint32_t pcValue() const { return address + 4; }
    // The base of literal loads and ADR, rounded down to a word. For an instruction at 0x1002 it
    // is 0x1006 & ~3 = 0x1004, the same as for one at 0x1000.
    std::uint32_t alignedPc() const { return (address + 4) & ~3u; }
};

// DecodeImmShift: the shift type and amount of a shifted register operand.
void immShift(Instruction& in, unsigned type, unsigned imm5) {
    // An amount of 0 has a meaning of its own in each type: LSL #0 is no shift, LSR and ASR #0
    // stand for 32, and ROR #0 is RRX, a rotation by one through the carry. Resolving this here
    // means the stored amount is the real one. It has to run before a handler is chosen, since
    // that depends on in.shift.
    switch (type) {
    case 0:
        in.shift = alu::Lsl;
        in.amount = static_cast<std::uint8_t>(imm5);
        break;
    case 1:
        in.shift = alu::Lsr;
        in.amount = static_cast<std::uint8_t>(imm5 == 0 ? 32 : imm5);
        break;
    case 2:
        in.shift = alu::Asr;
        in.amount = static_cast<std::uint8_t>(imm5 == 0 ? 32 : imm5);
        break;
    default:
        in.shift = imm5 == 0 ? alu::Rrx : alu::Ror;
        in.amount = static_cast<std::uint8_t>(imm5 == 0 ? 1 : imm5);
        break;
    }
}

// A shifted register operand: plain when it shifts nothing.
Operand shiftedOperand(const Instruction& in) {
    // Works on what immShift stored, so it must come after it. Only LSL can have an amount of 0 by
    // then, because the other types have turned their 0 into 32 or 1; LSL #0 also leaves the carry
    // alone, so the plain register form gives the same result and flags.
    return in.shift == alu::Lsl && in.amount == 0 ? Operand::Reg : Operand::ShiftedReg;
}

// ThumbExpandImm_C: the modified immediate, and whether it sets the carry (rotated forms).
struct ModifiedImmediate {
    // The constant as the instruction will use it. When valid is false the encoding has to be
    // refused and the value ignored.
    std::uint32_t value;
    bool rotated;
    bool valid;
};
ModifiedImmediate expandImmediate(unsigned imm12) {
    const std::uint32_t imm8 = imm12 & 0xFF;
    // With the top two bits clear the byte is copied, not rotated: 0x1AB gives 0x00AB00AB, 0x2AB
    // gives 0xAB00AB00 and 0x3AB gives 0xABABABAB. Copying a zero byte is reported as invalid, as
    // plain 0 already has the first form.
    if (bits(imm12, 11, 10) == 0) {
        switch (bits(imm12, 9, 8)) {
        case 0: return {imm8, false, true};
        case 1: return {imm8 << 16 | imm8, false, imm8 != 0};
        case 2: return {imm8 << 24 | imm8 << 8, false, imm8 != 0};
        default: return {imm8 << 24 | imm8 << 16 | imm8 << 8 | imm8, false, imm8 != 0};
        }
    }
    // The top bit of the byte is implied and its place in the encoding is the low bit of the
    // rotation. 0x47F gives a rotation of 8 and the byte 0xFF, so 0xFF000000. The rotation is at
    // least 8 here because one of the top two bits is set, so the byte is never split across the
    // word's ends.
    const std::uint32_t unrotated = 0x80 | (imm12 & 0x7F);
    return {std::rotr(unrotated, static_cast<int>(bits(imm12, 11, 7))), true, true};
}

// --- 16-bit encodings

void decodeShiftAddSubtractMoveCompare(Builder& b, std::uint16_t hw) {
    Instruction& in = b.in;
    const unsigned opcode = bits(hw, 13, 9);
    // Bits 12:11 are the shift type, and type 3 is taken by the three-operand add and subtract
    // below. A shift runs as a flag-setting move of a shifted operand: 0x0888 has type 1, amount
    // 2, Rm 1 and Rd 0, which is LSRS r0, r1, #2.
    if (opcode < 0b01100) {  // LSL, LSR, ASR (immediate)
        in.rd = static_cast<std::uint8_t>(bits(hw, 2, 0));
        in.rm = static_cast<std::uint8_t>(bits(hw, 5, 3));
        immShift(in, bits(hw, 12, 11), bits(hw, 10, 6));
        b.setFlagsOutsideIt(DpOp::Mov, shiftedOperand(in));
        return;
    }
    in.rd = static_cast<std::uint8_t>(bits(hw, 2, 0));
    in.rn = static_cast<std::uint8_t>(bits(hw, 5, 3));
    switch (opcode) {
    case 0b01100:
        in.rm = static_cast<std::uint8_t>(bits(hw, 8, 6));
        b.setFlagsOutsideIt(DpOp::Add, Operand::Reg);
        return;
    case 0b01101:
        in.rm = static_cast<std::uint8_t>(bits(hw, 8, 6));
        b.setFlagsOutsideIt(DpOp::Sub, Operand::Reg);
        return;
    case 0b01110:
        in.imm = bits(hw, 8, 6);
        b.setFlagsOutsideIt(DpOp::Add, Operand::Imm);
        return;
    case 0b01111:
        in.imm = bits(hw, 8, 6);
        b.setFlagsOutsideIt(DpOp::Sub, Operand::Imm);
        return;
    default: break;
    }
    // The remaining forms carry an eight-bit immediate and name their register in bits 10:8. The
    // rd and rn stored above came from bits that belong to the immediate here, so both are
    // replaced.
    const unsigned rdn = bits(hw, 10, 8);
    in.rd = in.rn = static_cast<std::uint8_t>(rdn);
    in.imm = hw & 0xFF;
    switch (bits(hw, 12, 11)) {
    case 0: b.setFlagsOutsideIt(DpOp::Mov, Operand::Imm); return;
    case 1:
        // A compare sets the flags even inside an IT block, since they are all it produces, so
        // both slots get the flag-setting handler.
        b.set(dataProcessing(in.rd == kSp, DpOp::Cmp, true, Operand::Imm, in.shift), cycles::kDataProcessing);
        return;
    case 2: b.setFlagsOutsideIt(DpOp::Add, Operand::Imm); return;
    default: b.setFlagsOutsideIt(DpOp::Sub, Operand::Imm); return;
    }
}

// The low register field is both first operand and destination, which is how rd and rn start out.
// The shifts, RSB and MUL read their fields in other roles and rearrange them in their own cases.
void decodeDataProcessing16(Builder& b, std::uint16_t hw) {
    Instruction& in = b.in;
    const unsigned rdn = bits(hw, 2, 0), rm = bits(hw, 5, 3);
    in.rd = in.rn = static_cast<std::uint8_t>(rdn);
    in.rm = static_cast<std::uint8_t>(rm);
    const auto shiftByRegister = [&](unsigned type) {
        // LSLS Rdn, Rm: Rdn shifted by Rm's bottom byte.
        in.rm = static_cast<std::uint8_t>(rdn);
        // A register shift is run as a move whose operand is rm shifted by ra. LSLS r0, r1
        // therefore becomes rd = 0, rm = 0, ra = 1: the value moves from the first operand's field
        // into rm and the amount into ra.
        in.ra = static_cast<std::uint8_t>(rm);
        in.shift = static_cast<std::uint8_t>(type);
        // Must stay after the store to in.shift, because the shift type is built into the handler
        // picked here.
        b.setFlagsOutsideIt(DpOp::Mov, Operand::RegShiftedReg);
    };
    switch (bits(hw, 9, 6)) {
    case 0x0: b.setFlagsOutsideIt(DpOp::And, Operand::Reg); return;
    case 0x1: b.setFlagsOutsideIt(DpOp::Eor, Operand::Reg); return;
    case 0x2: shiftByRegister(alu::Lsl); return;
    case 0x3: shiftByRegister(alu::Lsr); return;
    case 0x4: shiftByRegister(alu::Asr); return;
    case 0x5: b.setFlagsOutsideIt(DpOp::Adc, Operand::Reg); return;
    case 0x6: b.setFlagsOutsideIt(DpOp::Sbc, Operand::Reg); return;
    case 0x7: shiftByRegister(alu::Ror); return;
    case 0x8:
        b.set(dataProcessing(in.rd == kSp, DpOp::Tst, true, Operand::Reg, in.shift), cycles::kDataProcessing);
        return;
    case 0x9:  // RSBS Rd, Rn, #0
        // The source is in the field that is Rm elsewhere, so it is moved to rn, the side that
        // gets subtracted from the immediate 0. A source of 5 gives 0 - 5 = 0xFFFFFFFB.
        in.rn = static_cast<std::uint8_t>(rm);
        in.imm = 0;
        b.setFlagsOutsideIt(DpOp::Rsb, Operand::Imm);
        return;
    case 0xA:
        b.set(dataProcessing(in.rd == kSp, DpOp::Cmp, true, Operand::Reg, in.shift), cycles::kDataProcessing);
        return;
    case 0xB:
        b.set(dataProcessing(in.rd == kSp, DpOp::Cmn, true, Operand::Reg, in.shift), cycles::kDataProcessing);
        return;
    case 0xC: b.setFlagsOutsideIt(DpOp::Orr, Operand::Reg); return;
    case 0xD:  // MULS Rdm, Rn, Rdm
        in.rn = static_cast<std::uint8_t>(rm);
        in.rm = static_cast<std::uint8_t>(rdn);
        // Multiplication has its own handlers and cost, so the two slots are filled by hand
        // instead of through setFlagsOutsideIt: the flags change outside an IT block and stay as
        // they are inside one.
        in.run = multiply(MulOp::Mul, true);
        in.runInIt = multiply(MulOp::Mul, false);
        in.cycles = cycles::kMultiply;
        return;
    case 0xE: b.setFlagsOutsideIt(DpOp::Bic, Operand::Reg); return;
    default: b.setFlagsOutsideIt(DpOp::Mvn, Operand::Reg); return;
    }
}

// These forms reach all sixteen registers. Rm is one four-bit field, but the other register is
// split, with its top bit in bit 7: 0x4685 has bit 7 set and low bits 101, so it is 13, and the
// instruction is MOV SP, r0. Nothing here but the compare touches the flags.
void decodeSpecialDataBranch(Builder& b, std::uint16_t hw) {
    Instruction& in = b.in;
    const unsigned rdn = bits(hw, 2, 0) | (bit(hw, 7) << 3);
    const unsigned rm = bits(hw, 6, 3);
    in.rd = in.rn = static_cast<std::uint8_t>(rdn);
    in.rm = static_cast<std::uint8_t>(rm);
    switch (bits(hw, 9, 8)) {
    case 0:  // ADD Rdn, Rm
        // Writing PC is a branch, so it needs a handler of its own and the cost of a taken one.
        // The PC read as an operand, by contrast, stays with the ordinary handler, which decode()
        // wraps.
        if (rdn == kPc) {
            b.set(addPc(), cycles::kBranchTaken);
        } else {
            b.set(dataProcessing(in.rd == kSp, DpOp::Add, false, Operand::Reg, in.shift), cycles::kDataProcessing);
        }
        return;
    case 1:  // CMP Rn, Rm (high registers)
        if (rdn == kPc || rm == kPc) return b.undefined();
        b.set(dataProcessing(in.rd == kSp, DpOp::Cmp, true, Operand::Reg, in.shift), cycles::kDataProcessing);
        return;
    case 2:  // MOV Rd, Rm
        if (rdn == kPc) {
            b.set(movPc(), cycles::kBranchTaken);
        } else {
            b.set(dataProcessing(in.rd == kSp, DpOp::Mov, false, Operand::Reg, in.shift), cycles::kDataProcessing);
        }
        return;
    default:
        // BX and BLX have no destination, and their low three bits must be zero. Bit 7, part of
        // the register number in the other forms, here tells BLX from BX: 0x4770 has it clear and
        // Rm 14, which is BX LR.
        if (bits(hw, 2, 0) != 0) return b.undefined();
        if (bit(hw, 7)) {
            if (rm == kPc) return b.undefined();
            b.set(branchLinkExchange(), cycles::kBranchTaken);
        } else {
            b.set(branchExchange(), cycles::kBranchTaken);
        }
        return;
    }
}

void decodeLoadStore16(Builder& b, std::uint16_t hw) {
    Instruction& in = b.in;
    const unsigned opA = bits(hw, 15, 12), opB = bits(hw, 11, 9);
    in.rd = static_cast<std::uint8_t>(bits(hw, 2, 0));
    in.rn = static_cast<std::uint8_t>(bits(hw, 5, 3));
    const unsigned imm5 = bits(hw, 10, 6);
    const auto single = [&](unsigned size, bool isSigned, bool load, Addressing addressing) {
        b.set(loadStore(size, isSigned, load, addressing), cycles::kLoadStore);
    };
    switch (opA) {
    case 0b0101: {
        // The 16-bit register form has no scaling for the index, hence the shift amount of 0; the
        // 32-bit form uses the same field for LSL #0 to #3.
        in.rm = static_cast<std::uint8_t>(bits(hw, 8, 6));
        in.amount = 0;
        // Indexed by bits 11:9. No single bit tells a load from a store: entries 0 to 2 store,
        // while entry 3 is already LDRSB, because the signed loads fill the places for which no
        // store exists.
        static constexpr struct {
            unsigned size;
            bool isSigned, load;
        } kForms[] = {{4, false, false}, {2, false, false}, {1, false, false}, {1, true, true},
                      {4, false, true},  {2, false, true},  {1, false, true},  {2, true, true}};
        single(kForms[opB].size, kForms[opB].isSigned, kForms[opB].load, Addressing::Register);
        return;
    }
    case 0b0110:
        // Immediates are scaled by the access size, so a word reaches up to 31 * 4 = 124 bytes, a
        // halfword up to 62 and a byte up to 31. in.imm holds the offset in bytes.
        in.imm = imm5 * 4;
        single(4, false, bit(hw, 11), Addressing::Offset);
        return;
    case 0b0111:
        in.imm = imm5;
        single(1, false, bit(hw, 11), Addressing::Offset);
        return;
    case 0b1000:
        in.imm = imm5 * 2;
        single(2, false, bit(hw, 11), Addressing::Offset);
        return;
    default:  // 0b1001: SP-relative
        // The low bits are part of the immediate in this form, so the rd and rn read at the top
        // are replaced, the base by SP. The offset goes up to 255 * 4 = 1020.
        in.rd = static_cast<std::uint8_t>(bits(hw, 10, 8));
        in.rn = kSp;
        in.imm = (hw & 0xFFu) * 4;
        single(4, false, bit(hw, 11), Addressing::Offset);
        return;
    }
}

void decodeMisc16(Builder& b, std::uint16_t hw) {
    Instruction& in = b.in;
    const unsigned opcode = bits(hw, 11, 5);
    // Bit 7 selects subtraction and the seven bits below it count words: 0xB082 is SUB SP, SP, #8.
    // The flags are left alone even outside an IT block, so one handler serves both slots.
    if ((opcode & 0b1111100) == 0b0000000 || (opcode & 0b1111100) == 0b0000100) {  // ADD / SUB SP, SP, #imm
        in.rd = in.rn = kSp;
        in.imm = (hw & 0x7Fu) * 4;
        b.set(dataProcessing(in.rd == kSp, bit(hw, 7) ? DpOp::Sub : DpOp::Add, false, Operand::Imm, in.shift),
              cycles::kDataProcessing);
        return;
    }
    if ((opcode & 0b0101000) == 0b0001000) {  // CBZ, CBNZ
        in.rn = static_cast<std::uint8_t>(bits(hw, 2, 0));
        // The target is worked out once, at decode time. Six bits scattered over the halfword make
        // an even offset from 0 to 126, so it can only go forward: in 0xB110 bits 7:3 are 2,
        // giving an offset of 4 and a target of the address plus 8. The cost set below is that of
        // falling through.
        in.imm = b.pcValue() + ((bit(hw, 9) << 6) | (bits(hw, 7, 3) << 1));
        b.set(compareBranch(bit(hw, 11)), cycles::kBranchNotTaken);
        return;
    }
    if ((opcode & 0b1111000) == 0b0010000) {  // SXTH, SXTB, UXTH, UXTB
        in.rd = static_cast<std::uint8_t>(bits(hw, 2, 0));
        in.rm = static_cast<std::uint8_t>(bits(hw, 5, 3));
        in.amount = 0;
        static constexpr Extend kForms[] = {Extend::Sxth, Extend::Sxtb, Extend::Uxth, Extend::Uxtb};
        b.set(extend(kForms[bits(hw, 7, 6)], false), cycles::kDataProcessing);
        return;
    }
    if ((opcode & 0b1110000) == 0b0100000 || (opcode & 0b1110000) == 0b1100000) {  // PUSH, POP
        const bool pop = bit(hw, 11);
        in.rn = kSp;
        // Bit 8 adds LR to a push but PC to a pop, which is what lets a function return by popping
        // what it pushed: 0xB510 gives the list 0x4010 for {r4, LR} and 0xBD10 gives 0x8010 for
        // {r4, PC}.
        in.list = static_cast<std::uint16_t>((hw & 0xFF) | (bit(hw, 8) ? (pop ? 1u << kPc : 1u << 14) : 0));
        if (in.list == 0) return b.undefined();
        in.flags |= Instruction::kFlagWriteBack;
        const unsigned count = static_cast<unsigned>(std::popcount(in.list));
        in.amount = static_cast<std::uint8_t>(count);
        // A push stores below SP, so it decrements first; a pop loads upwards from SP. Both write
        // SP back, as flagged above. Loading PC is also a branch and pays for refilling the
        // pipeline.
        b.set(loadStoreMultiple(pop, !pop),
              cycles::multiple(count) + (bit(in.list, kPc) ? cycles::kPipelineRefill : 0));
        return;
    }
    if (opcode == 0b0110011) {  // CPS
        if (bits(hw, 3, 2) != 0) return b.undefined();
        // Swaps the two mask bits into a fixed order: bit 0 of imm is PRIMASK and bit 1 is
        // FAULTMASK. The flag that means "add" for other instructions says here that interrupts
        // are being disabled, so 0xB672, CPSID i, gives imm = 1 with the flag set.
        in.imm = (bit(hw, 1) ? 1u : 0u) | (bit(hw, 0) ? 2u : 0u);
        if (bit(hw, 4)) in.flags |= Instruction::kFlagAdd;  // disable
        b.set(changeProcessorState(), cycles::kChangeProcessorState);
        return;
    }
    if ((opcode & 0b1111000) == 0b1010000) {  // REV, REV16, REVSH
        in.rd = static_cast<std::uint8_t>(bits(hw, 2, 0));
        in.rm = static_cast<std::uint8_t>(bits(hw, 5, 3));
        // Selector 2 is not allocated among the 16-bit forms, so it goes to the default and is
        // undefined.
        switch (bits(hw, 7, 6)) {
        case 0: b.set(misc(Misc::Rev), cycles::kDataProcessing); return;
        case 1: b.set(misc(Misc::Rev16), cycles::kDataProcessing); return;
        case 3: b.set(misc(Misc::Revsh), cycles::kDataProcessing); return;
        default: return b.undefined();
        }
    }
    if ((opcode & 0b1111000) == 0b1110000) {  // BKPT
        in.imm = hw & 0xFF;
        b.set(breakpoint(), 1);
        return;
    }
    if ((opcode & 0b1111000) == 0b1111000) {  // IT and the hints
        // A zero mask would describe an IT block with no instructions; that space holds the hints
        // instead.
        const unsigned mask = bits(hw, 3, 0);
        if (mask != 0) {
            const unsigned firstCond = bits(hw, 7, 4);
            // Condition 0xF does not exist. With AL, 0xE, an "else" slot would need that missing
            // condition, so only "then" slots are allowed, and these leave a single bit set in the
            // mask: 0b0100 (two "then" slots) passes and 0b1100 (then, else) is refused.
            if (firstCond == 0xF || (firstCond == 0xE && std::popcount(mask) != 1)) return b.undefined();
            in.imm = hw & 0xFF;
            b.set(ifThen(), cycles::kDataProcessing);
            return;
        }
        static constexpr Hint kHints[] = {Hint::Nop, Hint::Yield, Hint::Wfe, Hint::Wfi, Hint::Sev};
        const unsigned op = bits(hw, 7, 4);
        // Unallocated hints run as NOP, not as a fault, and the bound also keeps the index inside
        // the five-entry table.
        b.set(hint(op < 5 ? kHints[op] : Hint::Nop), 1);
        return;
    }
    b.undefined();
}

// Tests the top six bits, group by group. The patterns do not overlap, and what none of them
// claims is the unconditional branch at the end, which therefore needs no test; a new group has to
// be checked before that point.
void decode16(Builder& b, std::uint16_t hw) {
    Instruction& in = b.in;
    in.size = 2;
    const unsigned top6 = bits(hw, 15, 10);
    if ((top6 & 0b110000) == 0b000000) return decodeShiftAddSubtractMoveCompare(b, hw);
    if (top6 == 0b010000) return decodeDataProcessing16(b, hw);
    if (top6 == 0b010001) return decodeSpecialDataBranch(b, hw);
    if ((top6 & 0b111110) == 0b010010) {  // LDR Rt, [PC, #imm8]
        in.rd = static_cast<std::uint8_t>(bits(hw, 10, 8));
        // The absolute address of the literal is fixed at decode time, so running the load needs
        // no PC. For 0x4801 at 0x102 it is 0x104 + 1 * 4 = 0x108.
        in.imm = b.alignedPc() + (hw & 0xFFu) * 4;
        b.set(loadStore(4, false, true, Addressing::Literal), cycles::kLoadStore);
        return;
    }
    if ((top6 & 0b111100) == 0b010100 || (top6 & 0b111000) == 0b011000 || (top6 & 0b111000) == 0b100000)
        return decodeLoadStore16(b, hw);
    if ((top6 & 0b111110) == 0b101000) {  // ADR
        in.rd = static_cast<std::uint8_t>(bits(hw, 10, 8));
        in.imm = b.alignedPc() + (hw & 0xFFu) * 4;
        // The address is already known, so ADR becomes a plain move of a constant that leaves the
        // flags alone.
        b.set(dataProcessing(in.rd == kSp, DpOp::Mov, false, Operand::Imm, in.shift), cycles::kDataProcessing);
        return;
    }
    if ((top6 & 0b111110) == 0b101010) {  // ADD Rd, SP, #imm8
        in.rd = static_cast<std::uint8_t>(bits(hw, 10, 8));
        in.rn = kSp;
        in.imm = (hw & 0xFFu) * 4;
        b.set(dataProcessing(in.rd == kSp, DpOp::Add, false, Operand::Imm, in.shift), cycles::kDataProcessing);
        return;
    }
    if ((top6 & 0b111100) == 0b101100) return decodeMisc16(b, hw);
    if ((top6 & 0b111100) == 0b110000) {  // STM / LDM Rn!, {list}
        const bool load = bit(hw, 11);
        in.rn = static_cast<std::uint8_t>(bits(hw, 10, 8));
        in.list = hw & 0xFF;
        if (in.list == 0) return b.undefined();
        // A load whose base is in the list keeps the value loaded into the base, so writing the
        // advanced address back would destroy it. 0xC803, LDM r0, {r0, r1}, therefore gets no
        // write-back. A store writes back either way.
        if (!load || !bit(in.list, in.rn)) in.flags |= Instruction::kFlagWriteBack;
        in.amount = static_cast<std::uint8_t>(std::popcount(in.list));
        b.set(loadStoreMultiple(load, false), cycles::multiple(in.amount));
        return;
    }
    if ((top6 & 0b111100) == 0b110100) {  // B<cond>, UDF, SVC
        // Two of the sixteen condition codes are reused: 0xE, which would mean "always", is the
        // permanently undefined instruction, and 0xF is SVC with its number in the low byte.
        const unsigned cond = bits(hw, 11, 8);
        if (cond == 0xE) return b.undefined();
        if (cond == 0xF) {
            in.imm = hw & 0xFF;
            b.set(supervisorCall(), 1);
            return;
        }
        in.cond = static_cast<std::uint8_t>(cond);
        in.imm = b.pcValue() + alu::signExtend((hw & 0xFFu) << 1, 9);
        // A branch to its own address counts as a backward one. 0xD1FE has the offset 0x1FC, which
        // is -4 in nine bits, so the target is the address + 4 - 4, the address itself. The cost
        // is for a branch not taken, since the outcome is unknown at decode time.
        b.set(in.imm <= b.address ? branchConditionalBack() : branchConditional(), cycles::kBranchNotTaken);
        return;
    }
    // 0b11100x: B
    in.imm = b.pcValue() + alu::signExtend((hw & 0x7FFu) << 1, 12);
    // The same split by direction as for conditional branches, so 0xE7FE, a branch to itself,
    // takes the backward handler. This one is taken every time and is costed so.
    b.set(in.imm <= b.address ? branchBack() : branch(), cycles::kBranchTaken);
}

// --- 32-bit encodings

void decodeLoadStoreMultiple(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op = bits(hw1, 8, 7);
    const bool load = bit(hw1, 4);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.list = hw2;
    if (op == 0 || op == 3) return b.undefined();  // SRS, RFE
    if (bit(hw1, 5)) in.flags |= Instruction::kFlagWriteBack;
    const unsigned count = static_cast<unsigned>(std::popcount(in.list));
    in.amount = static_cast<std::uint8_t>(count);
    // SP never in the list, PC only loaded (and not with LR), the base not with write-back
    // on a load, at least two registers; the base is never PC.
    if (in.rn == kPc || bit(hw2, kSp) || count < 2) return b.undefined();
    if (load ? (bit(hw2, 15) && bit(hw2, 14)) : bit(hw2, 15)) return b.undefined();
    if (load && bit(hw1, 5) && bit(hw2, in.rn)) return b.undefined();
    // The second argument asks for decrement before, which is op 2; op 1 increments after. PC in a
    // store's list was refused above, so the refill cost can only fall on a load.
    b.set(loadStoreMultiple(load, op == 2), cycles::multiple(count) + (bit(hw2, kPc) ? cycles::kPipelineRefill : 0));
}

void decodeDualExclusiveTable(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op1 = bits(hw1, 8, 7), op2 = bits(hw1, 5, 4), op3 = bits(hw2, 7, 4);
    const unsigned rn = bits(hw1, 3, 0), rt = bits(hw2, 15, 12), rt2 = bits(hw2, 11, 8);
    in.rn = static_cast<std::uint8_t>(rn);
    in.rd = static_cast<std::uint8_t>(rt);
    const auto badRegister = [](unsigned r) { return r == kSp || r == kPc; };
    if (op1 == 0 && op2 == 0) {  // STREX Rd, Rt, [Rn, #imm]
        // For every store-exclusive form ra names the register that receives the status and rd the
        // one holding the value. It may be neither the base nor the value's register, or the
        // status would overwrite an operand.
        in.ra = static_cast<std::uint8_t>(rt2);
        in.imm = (hw2 & 0xFFu) * 4;
        if (badRegister(rt2) || badRegister(rt) || rn == kPc || rt2 == rn || rt2 == rt) return b.undefined();
        b.set(storeExclusive(4), cycles::kExclusive);
        return;
    }
    if (op1 == 0 && op2 == 1) {  // LDREX Rt, [Rn, #imm]
        in.imm = (hw2 & 0xFFu) * 4;
        if (badRegister(rt) || rn == kPc || rt2 != 0xF) return b.undefined();
        b.set(loadExclusive(4), cycles::kExclusive);
        return;
    }
    // Either the index bit or the write-back bit is set here. With both clear a dual transfer
    // would have nothing to do with its offset, and that space holds the exclusives and table
    // branches handled around this block.
    if ((op1 & 2) || (op2 & 2)) {  // LDRD, STRD
        const bool load = op2 & 1;
        const bool index = bit(hw1, 8), add = bit(hw1, 7), writeBack = bit(hw1, 5);
        in.ra = static_cast<std::uint8_t>(rt2);
        const std::uint32_t offset = (hw2 & 0xFFu) * 4;
        // Loading both words into one register has no defined result and is refused; storing the
        // same register twice is allowed.
        if (badRegister(rt) || badRegister(rt2) || (load && rt == rt2)) return b.undefined();
        if (writeBack && (rn == rt || rn == rt2 || rn == kPc)) return b.undefined();
        if (!load && rn == kPc) return b.undefined();
        Addressing addressing;
        if (rn == kPc) {
            if (!index) return b.undefined();
            // A base of PC gets this far only for a load without write-back. The absolute address
            // goes into imm, so the literal form has no base to add.
            in.imm = add ? b.alignedPc() + offset : b.alignedPc() - offset;
            addressing = Addressing::Literal;
        } else {
            // A downward offset is stored as its two's complement, 8 as 0xFFFFFFF8, so the
            // addition wraps to the right address and the handler needs no direction flag.
            in.imm = add ? offset : 0u - offset;
            addressing = !index ? Addressing::PostIndexed : writeBack ? Addressing::PreIndexed : Addressing::Offset;
        }
        b.set(loadStoreDual(load, addressing), cycles::kLoadStoreDual);
        return;
    }
    if (op1 == 1 && op2 == 0) {  // STREXB, STREXH
        const unsigned rd = bits(hw2, 3, 0);
        // The byte and halfword forms keep the status register in the lowest four bits, where the
        // word form has part of its offset. The field that holds it in the word form must be all
        // ones here.
        in.ra = static_cast<std::uint8_t>(rd);
        if ((op3 != 4 && op3 != 5) || rt2 != 0xF) return b.undefined();
        if (badRegister(rd) || badRegister(rt) || rn == kPc || rd == rn || rd == rt) return b.undefined();
        b.set(storeExclusive(op3 == 4 ? 1 : 2), cycles::kExclusive);
        return;
    }
    // op1 == 1, op2 == 1: TBB, TBH, LDREXB, LDREXH
    if (op3 == 0 || op3 == 1) {
        in.rm = static_cast<std::uint8_t>(bits(hw2, 3, 0));
        // PC is allowed as the base, for a table placed right behind the instruction. The base
        // stays in rn, so decode() sees a read of PC and installs the wrapper.
        if (rt != 0xF || rt2 != 0 || rn == kSp || badRegister(in.rm)) return b.undefined();
        b.set(tableBranch(op3 == 1), cycles::kTableBranch);
        return;
    }
    if ((op3 != 4 && op3 != 5) || bits(hw2, 3, 0) != 0xF || rt2 != 0xF) return b.undefined();
    if (badRegister(rt) || rn == kPc) return b.undefined();
    b.set(loadExclusive(op3 == 4 ? 1 : 2), cycles::kExclusive);
}

// The 32-bit data-processing forms share their opcodes: the register (shifted) and modified
// immediate forms both come here with the second operand set up.
void dataProcessing32(Builder& b, unsigned op, bool setFlags, Operand operand) {
    Instruction& in = b.in;
    const unsigned rd = in.rd, rn = in.rn;
    // Destination 15 together with the flag bit means the result is dropped and just the flags are
    // kept: AND turns into TST, EOR into TEQ, ADD into CMN and SUB into CMP.
    const bool compare = rd == kPc && setFlags;
    const auto dp = [&](DpOp o, bool s) {
        // The compare forms do not come through here, so a destination of PC is one that the
        // operation cannot take. It is tested again for each operation because the opcodes without
        // a compare form also reach this point with rd 15 and the flags set.
        if (in.rd == kPc) return b.undefined();
        b.set(dataProcessing(in.rd == kSp, o, s, operand, in.shift), cycles::kDataProcessing);
    };
    const auto test = [&](DpOp o) {
        b.set(dataProcessing(in.rd == kSp, o, true, operand, in.shift), cycles::kDataProcessing);
    };
    switch (op) {
    case 0x0: return compare ? test(DpOp::Tst) : dp(DpOp::And, setFlags);
    case 0x1: return dp(DpOp::Bic, setFlags);
    case 0x2:
        // First operand 15 does not read PC here but says there is none: ORR becomes MOV, and ORN
        // in the next case becomes MVN.
        if (rn == kPc) return dp(DpOp::Mov, setFlags);
        return dp(DpOp::Orr, setFlags);
    case 0x3:
        if (rn == kPc) return dp(DpOp::Mvn, setFlags);
        return dp(DpOp::Orn, setFlags);
    case 0x4: return compare ? test(DpOp::Teq) : dp(DpOp::Eor, setFlags);
    case 0x8:
        if (compare) return test(DpOp::Cmn);
        if (rn == kPc) return b.undefined();
        return dp(DpOp::Add, setFlags);
    case 0xA: return rn == kPc ? b.undefined() : dp(DpOp::Adc, setFlags);
    case 0xB: return rn == kPc ? b.undefined() : dp(DpOp::Sbc, setFlags);
    case 0xD:
        if (compare) return test(DpOp::Cmp);
        if (rn == kPc) return b.undefined();
        return dp(DpOp::Sub, setFlags);
    case 0xE: return rn == kPc ? b.undefined() : dp(DpOp::Rsb, setFlags);
    default: return b.undefined();
    }
}

void decodeShiftedRegister(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op = bits(hw1, 8, 5);
    const bool setFlags = bit(hw1, 4);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.rd = static_cast<std::uint8_t>(bits(hw2, 11, 8));
    in.rm = static_cast<std::uint8_t>(bits(hw2, 3, 0));
    if (bit(hw2, 15) || in.rm == kPc || in.rm == kSp) return b.undefined();
    // The shift amount is split in two: three bits from 14:12 and two from 7:6. The parts 1 and 2
    // give (1 << 2) | 2 = 6.
    const unsigned imm5 = (bits(hw2, 14, 12) << 2) | bits(hw2, 7, 6);
    if (op == 0x6) {  // PKHBT, PKHTB
        if (setFlags || in.rd == kPc || in.rn == kPc) return b.undefined();
        // One bit picks both the halfword arrangement and the shift: PKHBT shifts left and PKHTB
        // shifts right arithmetically, where an amount of 0 means 32 after immShift.
        const bool top = bit(hw2, 5);
        immShift(in, top ? 2 : 0, imm5);
        b.set(packHalfwords(top), cycles::kDataProcessing);
        return;
    }
    immShift(in, bits(hw2, 5, 4), imm5);
    dataProcessing32(b, op, setFlags, shiftedOperand(in));
}

void decodeModifiedImmediate(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op = bits(hw1, 8, 5);
    const bool setFlags = bit(hw1, 4);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.rd = static_cast<std::uint8_t>(bits(hw2, 11, 8));
    // The twelve bits come from three places. F04F 6000 gives 0x600, whose rotation of 12 turns
    // 0x80 into 0x08000000; with opcode 2 and rn 15 that is MOV.W r0, #0x08000000.
    const unsigned imm12 = (bit(hw1, 10) << 11) | (bits(hw2, 14, 12) << 8) | bits(hw2, 7, 0);
    const ModifiedImmediate imm = expandImmediate(imm12);
    if (!imm.valid) return b.undefined();
    in.imm = imm.value;
    // The carry out of a rotation equals the top bit of its result, so it is known now: 1 for
    // 0xFF000000, 0 for 0x08000000.
    in.amount = static_cast<std::uint8_t>(imm.value >> 31);
    // Only the logical operations take the shifter's carry.
    const bool logical = op <= 0x4;
    // The arithmetic operations take their carry from the adder, and an immediate that was not
    // rotated leaves the carry as it was, so both use the plain immediate operand.
    dataProcessing32(b, op, setFlags, imm.rotated && logical ? Operand::ImmCarry : Operand::Imm);
}

void decodePlainImmediate(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op = bits(hw1, 8, 4);
    const unsigned rn = bits(hw1, 3, 0), rd = bits(hw2, 11, 8);
    in.rn = static_cast<std::uint8_t>(rn);
    in.rd = static_cast<std::uint8_t>(rd);
    // SP may be the destination of the add and subtract forms, but of nothing else in this group.
    if (bit(hw2, 15) || rd == kPc || (rd == kSp && op != 0 && op != 0b01010)) return b.undefined();
    const std::uint32_t imm12 = (bit(hw1, 10) << 11) | (bits(hw2, 14, 12) << 8) | bits(hw2, 7, 0);
    // MOVW and MOVT have no first operand, so the rn field supplies the top four bits of their
    // immediate. F241 2034 yields 1 << 12 | 0x234 = 0x1234. The plain twelve-bit value above is
    // used as it is, without the byte expansion of the modified immediates.
    const std::uint32_t imm16 = (bits(hw1, 3, 0) << 12) | imm12;
    const unsigned imm5 = (bits(hw2, 14, 12) << 2) | bits(hw2, 7, 6);
    const unsigned widthOrBit = bits(hw2, 4, 0);
    // True when rn is PC or SP, that is, when it cannot be the source. Callers refuse the encoding
    // on true.
    const auto needsRn = [&] { return rn == kPc || rn == kSp; };
    switch (op) {
    case 0b00000:  // ADDW, ADR
    case 0b01010:  // SUBW, ADR
        if (rn == kPc) {
            in.imm = op == 0 ? b.alignedPc() + imm12 : b.alignedPc() - imm12;
            b.set(dataProcessing(in.rd == kSp, DpOp::Mov, false, Operand::Imm, in.shift), cycles::kDataProcessing);
        } else {
            in.imm = imm12;
            b.set(dataProcessing(in.rd == kSp, op == 0 ? DpOp::Add : DpOp::Sub, false, Operand::Imm, in.shift),
                  cycles::kDataProcessing);
        }
        return;
    case 0b00100:  // MOVW
        in.imm = imm16;
        b.set(dataProcessing(in.rd == kSp, DpOp::Mov, false, Operand::Imm, in.shift), cycles::kDataProcessing);
        return;
    case 0b01100:  // MOVT
        in.imm = imm16;
        b.set(moveTop(), cycles::kDataProcessing);
        return;
    case 0b10000:
    case 0b10010:
    case 0b11000:
    case 0b11010: {  // SSAT, SSAT16, USAT, USAT16
        if (bit(hw2, 5) || needsRn()) return b.undefined();
        const bool isUnsigned = op & 0b01000;
        const bool asr = bit(hw1, 5);
        // An arithmetic shift by 0 would normally mean 32; saturation uses that pattern for the
        // forms that work on two halfwords. This test has to come before immShift, which would
        // turn the 0 into 32.
        if (asr && imm5 == 0) {  // the 16-bit forms
            if (bits(hw2, 4, 4) != 0) return b.undefined();
            in.imm = isUnsigned ? widthOrBit : widthOrBit + 1;
            in.rm = static_cast<std::uint8_t>(rn);
            b.set(saturate(isUnsigned ? Saturate::Usat16 : Saturate::Ssat16), cycles::kDataProcessing);
            return;
        }
        // A signed width is encoded less one and an unsigned one as it is, so a field of 7
        // saturates to 8 bits for SSAT and to 7 for USAT. USAT can thus ask for 0 bits, SSAT for
        // no fewer than 1.
        in.imm = isUnsigned ? widthOrBit : widthOrBit + 1;
        in.rm = static_cast<std::uint8_t>(rn);
        immShift(in, asr ? 2 : 0, imm5);
        b.set(saturate(isUnsigned ? Saturate::Usat : Saturate::Ssat), cycles::kDataProcessing);
        return;
    }
    case 0b10100:
    case 0b11100: {  // SBFX, UBFX
        // The field must end inside the register. A start of 28 with width 4 makes 28 + 3 + 1 = 32
        // and passes; width 5 from the same start is refused.
        if (bit(hw2, 5) || needsRn() || imm5 + widthOrBit + 1 > 32) return b.undefined();
        in.amount = static_cast<std::uint8_t>(imm5);
        in.imm = widthOrBit + 1;
        b.set(bitField(op == 0b10100 ? BitField::Sbfx : BitField::Ubfx), cycles::kDataProcessing);
        return;
    }
    case 0b10110: {  // BFI, BFC
        // Here the second number is the position of the top bit, not a width, and must not lie
        // below the start. Bits 4 to 11 give a width of 11 - 4 + 1 = 8.
        if (bit(hw2, 5) || rn == kSp || widthOrBit < imm5) return b.undefined();
        in.amount = static_cast<std::uint8_t>(imm5);
        in.imm = widthOrBit - imm5 + 1;
        // Source 15 means there is nothing to insert, so the field is cleared instead.
        b.set(bitField(rn == kPc ? BitField::Bfc : BitField::Bfi), cycles::kDataProcessing);
        return;
    }
    default: return b.undefined();
    }
}

// The special registers MRS and MSR name (SYSm), as ARMv7-M has them.
bool knownSpecialRegister(unsigned sysm) { return sysm <= 3 || (sysm >= 5 && sysm <= 9) || (sysm >= 16 && sysm <= 20); }

void decodeBranchesAndControl(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op1 = bits(hw2, 14, 12), op = bits(hw1, 10, 4);
    const std::uint32_t s = bit(hw1, 10), j1 = bit(hw2, 13), j2 = bit(hw2, 11);
    if (op1 & 1) {  // B (T4), BL
        // The two bits below the sign are stored inverted against it. For F7FF FFFE all of s, j1
        // and j2 are 1, so i1 and i2 are 1 as well; the offset 0x1FFFFFC is -4 in 25 bits, and the
        // BL calls its own address. The reach is 16 MB either way.
        const std::uint32_t i1 = !(j1 ^ s), i2 = !(j2 ^ s);
        const std::uint32_t offset = alu::signExtend(
            (s << 24) | (i1 << 23) | (i2 << 22) | (bits(hw1, 9, 0) << 12) | (bits(hw2, 10, 0) << 1), 25);
        in.imm = b.pcValue() + offset;
        // The direction matters to the plain branch alone; a call has the same handler both ways.
        b.set(op1 & 4 ? branchLink() : in.imm <= b.address ? branchBack() : branch(), cycles::kBranchTaken);
        return;
    }
    if (op1 & 4) return b.undefined();    // BLX (immediate): no ARM state on this processor
    // This tests the top three bits of the condition. All ones would be codes 14 and 15, which are
    // not conditions, so that space holds the control instructions below.
    if ((op & 0b0111000) != 0b0111000) {  // B<cond> (T3)
        // Unlike in the long branch, j1 and j2 are offset bits as they stand, not combined with
        // the sign, and j2 is the higher of the two. Six fewer-significant bits come from the
        // first halfword, for a reach of 1 MB either way.
        const std::uint32_t offset = alu::signExtend(
            (s << 20) | (j2 << 19) | (j1 << 18) | (bits(hw1, 5, 0) << 12) | (bits(hw2, 10, 0) << 1), 21);
        in.cond = static_cast<std::uint8_t>(bits(hw1, 9, 6));
        in.imm = b.pcValue() + offset;
        b.set(in.imm <= b.address ? branchConditionalBack() : branchConditional(), cycles::kBranchNotTaken);
        return;
    }
    if (op1 == 2) return b.undefined();   // UDF (T2) and the rest of that space
    if ((op & 0b1111110) == 0b0111000) {  // MSR
        const unsigned sysm = bits(hw2, 7, 0), mask = bits(hw2, 11, 10);
        in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
        in.imm = sysm;
        in.amount = static_cast<std::uint8_t>(mask);
        if (bit(hw1, 4) || bits(hw2, 9, 8) != 0 || bit(hw2, 13) != 0) return b.undefined();
        if (!knownSpecialRegister(sysm) || in.rn == kSp || in.rn == kPc) return b.undefined();
        // For the status registers the mask says which parts are written, so it may not be empty.
        // The other registers are written whole and accept just the value 2.
        if (sysm <= 3 ? mask == 0 : mask != 2) return b.undefined();
        b.set(moveToSpecial(), cycles::kMoveToSpecial);
        return;
    }
    if (op == 0b0111010) {  // hints
        if (bits(hw2, 10, 8) != 0 || bits(hw1, 3, 0) != 0xF || bit(hw2, 13)) return b.undefined();
        static constexpr Hint kHints[] = {Hint::Nop, Hint::Yield, Hint::Wfe, Hint::Wfi, Hint::Sev};
        const unsigned option = bits(hw2, 7, 0);
        b.set(hint(option < 5 ? kHints[option] : Hint::Nop), 1);
        return;
    }
    if (op == 0b0111011) {  // CLREX, DSB, DMB, ISB
        if (bits(hw1, 3, 0) != 0xF || bits(hw2, 11, 8) != 0xF || bit(hw2, 13)) return b.undefined();
        // The low four bits, the barrier's option, are not looked at, so every option acts like
        // the full barrier.
        switch (bits(hw2, 7, 4)) {
        case 0b0010: b.set(clearExclusive(), cycles::kClearExclusive); return;
        case 0b0100: b.set(barrier(Barrier::Dsb), cycles::kBarrier); return;
        case 0b0101: b.set(barrier(Barrier::Dmb), cycles::kBarrier); return;
        case 0b0110: b.set(barrier(Barrier::Isb), cycles::kInstructionBarrier); return;
        default: return b.undefined();
        }
    }
    if ((op & 0b1111110) == 0b0111110) {  // MRS
        const unsigned sysm = bits(hw2, 7, 0);
        in.rd = static_cast<std::uint8_t>(bits(hw2, 11, 8));
        in.imm = sysm;
        // The comparison covers five bits, so it demands a clear bit 4 as well as the register
        // field of all ones.
        if (bits(hw1, 4, 0) != 0xF || bit(hw2, 13) || !knownSpecialRegister(sysm)) return b.undefined();
        if (in.rd == kSp || in.rd == kPc) return b.undefined();
        b.set(moveFromSpecial(), cycles::kMoveFromSpecial);
        return;
    }
    b.undefined();
}

void decodeStore(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned size = 1u << bits(hw1, 6, 5);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.rd = static_cast<std::uint8_t>(bits(hw2, 15, 12));
    // Stores have no signed forms, so the bit that marks a signed load makes the encoding
    // undefined here, as does the size code 3. PC can be neither the base nor the value.
    if (bits(hw1, 6, 5) == 3 || bit(hw1, 8) || in.rn == kPc || in.rd == kPc) return b.undefined();
    // SP can be stored as a word but not as a byte or halfword.
    if (size == 4 ? false : in.rd == kSp) return b.undefined();
    Addressing addressing;
    if (bit(hw1, 7)) {
        in.imm = hw2 & 0xFFFu;
        addressing = Addressing::Offset;
    } else if (bit(hw2, 11)) {
        const bool index = bit(hw2, 10), add = bit(hw2, 9), writeBack = bit(hw2, 8);
        const std::uint32_t imm8 = hw2 & 0xFFu;
        in.imm = add ? imm8 : 0u - imm8;
        // An upward offset without write-back already has the twelve-bit form above, so this
        // combination is given to the unprivileged store. The matching downward offset has no such
        // form and goes on below as a normal one.
        if (index && add && !writeBack) {
            addressing = Addressing::Unprivileged;
        } else if (!index && !writeBack) {
            return b.undefined();
        } else {
            // With write-back into the register being stored it would be unclear which value
            // reaches memory, so the pair is refused.
            if (writeBack && in.rn == in.rd) return b.undefined();
            addressing = !index ? Addressing::PostIndexed : writeBack ? Addressing::PreIndexed : Addressing::Offset;
        }
    } else if (bits(hw2, 11, 6) == 0) {
        in.rm = static_cast<std::uint8_t>(bits(hw2, 3, 0));
        // The index can be shifted left by 0 to 3, which scales it by up to 8.
        in.amount = static_cast<std::uint8_t>(bits(hw2, 5, 4));
        if (in.rm == kSp || in.rm == kPc) return b.undefined();
        addressing = Addressing::Register;
    } else {
        return b.undefined();
    }
    b.set(loadStore(size, false, false, addressing), cycles::kLoadStore);
}

void decodeLoad(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned sizeCode = bits(hw1, 6, 5);
    const unsigned size = 1u << sizeCode;
    const bool isSigned = bit(hw1, 8);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.rd = static_cast<std::uint8_t>(bits(hw2, 15, 12));
    // There is nothing to extend in a signed word load, so it does not exist.
    if (sizeCode == 3 || (isSigned && size == 4)) return b.undefined();
    const bool toPc = in.rd == kPc;
    // With Rt = PC, the byte and halfword forms are the preload hints (or unallocated hints),
    // which do nothing here; their write-back forms are not allowed.
    const bool preloadHint = toPc && size != 4;
    Addressing addressing;
    if (in.rn == kPc) {
        const std::uint32_t imm12 = hw2 & 0xFFFu;
        in.imm = bit(hw1, 7) ? b.alignedPc() + imm12 : b.alignedPc() - imm12;
        // Clearing the field also keeps decode() from seeing register 15 and wrapping a handler
        // that does not need PC.
        in.rn = 0;  // the address is in imm
        addressing = Addressing::Literal;
    } else if (bit(hw1, 7)) {
        in.imm = hw2 & 0xFFFu;
        addressing = Addressing::Offset;
    } else if (bit(hw2, 11)) {
        const bool index = bit(hw2, 10), add = bit(hw2, 9), writeBack = bit(hw2, 8);
        const std::uint32_t imm8 = hw2 & 0xFFu;
        in.imm = add ? imm8 : 0u - imm8;
        if (index && add && !writeBack) {
            if (toPc) return b.undefined();
            addressing = Addressing::Unprivileged;
        } else if (!index && !writeBack) {
            return b.undefined();
        } else {
            // The eight-bit form of a preload exists with a downward offset alone; upward ones use
            // the twelve-bit form.
            if (preloadHint && (writeBack || add)) return b.undefined();
            if (writeBack && in.rn == in.rd) return b.undefined();
            addressing = !index ? Addressing::PostIndexed : writeBack ? Addressing::PreIndexed : Addressing::Offset;
        }
    } else if (bits(hw2, 11, 6) == 0) {
        in.rm = static_cast<std::uint8_t>(bits(hw2, 3, 0));
        in.amount = static_cast<std::uint8_t>(bits(hw2, 5, 4));
        if (in.rm == kSp || in.rm == kPc) return b.undefined();
        addressing = Addressing::Register;
    } else {
        return b.undefined();
    }
    // Has to come before the PC test below, because a preload has destination 15 too and would
    // otherwise become a jump. It comes after the addressing checks, so a malformed preload still
    // faults.
    if (preloadHint) return b.set(preload(), cycles::kLoadStore);
    // A word loaded into PC is a branch: it gets its own handler for each addressing form and pays
    // for the refill on top of the load.
    if (toPc) return b.set(loadPc(addressing), cycles::kLoadStore + cycles::kPipelineRefill);
    if (in.rd == kSp && size != 4) return b.undefined();
    b.set(loadStore(size, isSigned, true, addressing), cycles::kLoadStore);
}

void decodeDataProcessingRegister(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op1 = bits(hw1, 7, 4), op2 = bits(hw2, 7, 4);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.rd = static_cast<std::uint8_t>(bits(hw2, 11, 8));
    in.rm = static_cast<std::uint8_t>(bits(hw2, 3, 0));
    if (bits(hw2, 15, 12) != 0xF) return b.undefined();
    const auto bad = [](unsigned r) { return r == kSp || r == kPc; };
    if (bad(in.rd) || bad(in.rm)) return b.undefined();
    if ((op1 & 0b1000) == 0 && op2 == 0) {  // LSL, LSR, ASR, ROR (register)
        if (bad(in.rn)) return b.undefined();
        // Rd = Rn shifted by Rm: the operand is Rn, the amount in Ra.
        in.ra = in.rm;
        // Must follow the line above: rm is overwritten here, so the amount's register has to be
        // in ra already. LSL.W r0, r1, r2 ends with rm = 1 and ra = 2.
        in.rm = in.rn;
        in.shift = static_cast<std::uint8_t>(bits(hw1, 6, 5));
        b.set(dataProcessing(in.rd == kSp, DpOp::Mov, bit(hw1, 4), Operand::RegShiftedReg, in.shift),
              cycles::kDataProcessing);
        return;
    }
    if ((op1 & 0b1000) == 0 && (op2 & 0b1000)) {  // extends, with or without add
        static constexpr Extend kForms[] = {Extend::Sxth,   Extend::Uxth, Extend::Sxtb16,
                                            Extend::Uxtb16, Extend::Sxtb, Extend::Uxtb};
        if (op1 > 5 || bit(hw2, 6)) return b.undefined();
        // The source can be rotated by whole bytes before it is extended: 0, 8, 16 or 24 bits.
        in.amount = static_cast<std::uint8_t>(bits(hw2, 5, 4) * 8);
        // A first operand of 15 selects the plain extend, without the addition.
        const bool add = in.rn != kPc;
        if (add && in.rn == kSp) return b.undefined();
        b.set(extend(kForms[op1], add), cycles::kDataProcessing);
        return;
    }
    if (bad(in.rn)) return b.undefined();
    if ((op1 & 0b1000) && (op2 & 0b1000) == 0) {  // parallel addition and subtraction
        // Entries 3 and 7 just keep the others at their opcode's place; both opcodes are refused
        // before the table is read.
        static constexpr ParallelOp kOps[] = {ParallelOp::Add8, ParallelOp::Add16, ParallelOp::Asx, ParallelOp::Add8,
                                              ParallelOp::Sub8, ParallelOp::Sub16, ParallelOp::Sax, ParallelOp::Sub8};
        const unsigned opcode = bits(hw1, 6, 4);
        // op1[2:0]: 001 ADD16, 010 ASX, 110 SAX, 101 SUB16, 000 ADD8, 100 SUB8; 011 and 111 are undefined.
        if (opcode == 0b011 || opcode == 0b111) return b.undefined();
        static constexpr ParallelPrefix kSigned[] = {ParallelPrefix::S, ParallelPrefix::Q, ParallelPrefix::Sh};
        static constexpr ParallelPrefix kUnsigned[] = {ParallelPrefix::U, ParallelPrefix::Uq, ParallelPrefix::Uh};
        const unsigned kind = bits(hw2, 5, 4);  // 00 plain, 01 saturating, 10 halving
        // The prefix tables have three entries, so this check must stay ahead of the lookup.
        if (kind == 3) return b.undefined();
        const ParallelPrefix p = bit(hw2, 6) ? kUnsigned[kind] : kSigned[kind];
        b.set(parallel(p, kOps[opcode]), cycles::kDataProcessing);
        return;
    }
    if ((op1 & 0b1100) == 0b1000 && (op2 & 0b1100) == 0b1000) {  // miscellaneous operations
        const unsigned misc1 = bits(hw1, 5, 4), misc2 = bits(hw2, 5, 4);
        if (misc1 == 0) {
            static constexpr SaturatingOp kOps[] = {SaturatingOp::Qadd, SaturatingOp::Qdadd, SaturatingOp::Qsub,
                                                    SaturatingOp::Qdsub};
            b.set(saturating(kOps[misc2]), cycles::kDataProcessing);
            return;
        }
        // REV, REV16, RBIT, REVSH and CLZ name Rm twice: in Rn and in Rm.
        if (misc1 != 2 && in.rn != in.rm) return b.undefined();
        if (misc1 == 1) {
            static constexpr Misc kOps[] = {Misc::Rev, Misc::Rev16, Misc::Rbit, Misc::Revsh};
            b.set(misc(kOps[misc2]), cycles::kDataProcessing);
            return;
        }
        // SEL and CLZ each have one encoding, with these two bits zero. The other values are
        // unallocated.
        if (misc2 != 0) return b.undefined();
        b.set(misc(misc1 == 2 ? Misc::Sel : Misc::Clz), cycles::kDataProcessing);
        return;
    }
    b.undefined();
}

void decodeMultiplyAccumulate(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op1 = bits(hw1, 6, 4), op2 = bits(hw2, 5, 4);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.ra = static_cast<std::uint8_t>(bits(hw2, 15, 12));
    in.rd = static_cast<std::uint8_t>(bits(hw2, 11, 8));
    in.rm = static_cast<std::uint8_t>(bits(hw2, 3, 0));
    const auto bad = [](unsigned r) { return r == kSp || r == kPc; };
    if (bits(hw2, 7, 6) != 0 || bad(in.rd) || bad(in.rn) || bad(in.rm) || in.ra == kSp) return b.undefined();
    // An accumulator of 15 stands for none, which picks the plain product in place of the
    // accumulating form: MUL for MLA, SMUAD for SMLAD and so on.
    const bool accumulate = in.ra != kPc;
    // The two flags start out as the halfword choices of the 16 by 16 products: X for the half of
    // Rn, Y for the half of Rm. Where the bits mean something else, the cases below rewrite them.
    if (bit(hw2, 5)) in.flags |= Instruction::kFlagX;
    if (bit(hw2, 4)) in.flags |= Instruction::kFlagY;
    const auto set = [&](MulOp op) { b.set(multiply(op, false), cycles::kMultiply); };
    switch (op1) {
    case 0:
        if (op2 == 0) return set(accumulate ? MulOp::Mla : MulOp::Mul);
        if (op2 == 1 && accumulate) return set(MulOp::Mls);
        return b.undefined();
    case 1: return set(accumulate ? MulOp::Smlaxy : MulOp::Smulxy);
    case 2:
        if (bit(hw2, 5)) return b.undefined();
        // In the dual forms bit 4 asks for the halves of Rm to be exchanged, and that is carried
        // in X, so the Y set from the same bit must go. X is clear up to here, as bit 5 has just
        // been refused.
        in.flags = static_cast<std::uint8_t>(in.flags & ~Instruction::kFlagY);
        if (bit(hw2, 4)) in.flags |= Instruction::kFlagX;
        return set(accumulate ? MulOp::Smlad : MulOp::Smuad);
    case 3:
        if (bit(hw2, 5)) return b.undefined();
        // Y keeps its first meaning here, the half of Rm that multiplies the whole of Rn.
        return set(accumulate ? MulOp::Smlawy : MulOp::Smulwy);
    case 4:
        if (bit(hw2, 5)) return b.undefined();
        in.flags = static_cast<std::uint8_t>(in.flags & ~Instruction::kFlagY);
        if (bit(hw2, 4)) in.flags |= Instruction::kFlagX;
        return set(accumulate ? MulOp::Smlsd : MulOp::Smusd);
    case 5:
        if (bit(hw2, 5)) return b.undefined();
        // Bit 4 asks the top-word multiplies for a rounded result. It travels in X here too, so
        // what X means depends on the operation.
        in.flags = static_cast<std::uint8_t>(in.flags & ~Instruction::kFlagY);
        if (bit(hw2, 4)) in.flags |= Instruction::kFlagX;
        return set(accumulate ? MulOp::Smmla : MulOp::Smmul);
    case 6:
        // The subtracting form exists only with an accumulator, unlike the two cases before it.
        if (bit(hw2, 5) || !accumulate) return b.undefined();
        in.flags = static_cast<std::uint8_t>(in.flags & ~Instruction::kFlagY);
        if (bit(hw2, 4)) in.flags |= Instruction::kFlagX;
        return set(MulOp::Smmls);
    default:
        if (op2 != 0) return b.undefined();
        in.flags = 0;
        b.set(sumAbsoluteDifferences(accumulate), cycles::kDataProcessing);
        return;
    }
}

void decodeLongMultiplyDivide(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned op1 = bits(hw1, 6, 4), op2 = bits(hw2, 7, 4);
    in.rn = static_cast<std::uint8_t>(bits(hw1, 3, 0));
    in.ra = static_cast<std::uint8_t>(bits(hw2, 15, 12));  // RdLo
    in.rd = static_cast<std::uint8_t>(bits(hw2, 11, 8));   // RdHi
    in.rm = static_cast<std::uint8_t>(bits(hw2, 3, 0));
    const auto bad = [](unsigned r) { return r == kSp || r == kPc; };
    if (bad(in.rn) || bad(in.rm) || bad(in.rd)) return b.undefined();
    const auto divide = [&](MulOp op) {
        // A division has one result, in rd, and the field that is RdLo in the long multiplies must
        // be all ones.
        if (in.ra != 0xF) return b.undefined();
        b.set(multiply(op, false), cycles::kDivideMinimum);
    };
    const auto set = [&](MulOp op) {
        // The two halves of the result need two different registers, or one would overwrite the
        // other.
        if (bad(in.ra) || in.ra == in.rd) return b.undefined();
        b.set(multiply(op, false), cycles::kMultiply);
    };
    switch (op1) {
    case 0: return op2 == 0 ? set(MulOp::Smull) : b.undefined();
    case 1: return op2 == 0xF ? divide(MulOp::Sdiv) : b.undefined();
    case 2: return op2 == 0 ? set(MulOp::Umull) : b.undefined();
    case 3: return op2 == 0xF ? divide(MulOp::Udiv) : b.undefined();
    case 4:
        if (op2 == 0) return set(MulOp::Smlal);
        if ((op2 & 0b1100) == 0b1000) {
            if (bit(hw2, 5)) in.flags |= Instruction::kFlagX;
            if (bit(hw2, 4)) in.flags |= Instruction::kFlagY;
            return set(MulOp::Smlalxy);
        }
        if ((op2 & 0b1110) == 0b1100) {
            // A single exchange flag, as in the 32-bit dual multiplies; the halfword choice just
            // above needs both flags.
            if (bit(hw2, 4)) in.flags |= Instruction::kFlagX;
            return set(MulOp::Smlald);
        }
        return b.undefined();
    case 5:
        if ((op2 & 0b1110) == 0b1100) {
            if (bit(hw2, 4)) in.flags |= Instruction::kFlagX;
            return set(MulOp::Smlsld);
        }
        return b.undefined();
    case 6:
        if (op2 == 0) return set(MulOp::Umlal);
        if (op2 == 0b0110) return set(MulOp::Umaal);
        return b.undefined();
    default: return b.undefined();
    }
}

// --- the floating-point extension

// VFPExpandImm for single precision.
std::uint32_t expandFpImmediate(unsigned imm8) {
    // Bit 6 is inverted for the top of the exponent and repeated below it. 0x70 gives the exponent
    // 0x7C | 3 = 0x7F and so 0x3F800000, which is 1.0; 0x00 gives the exponent 0x80, which is 2.0.
    // The sizes run from 0.125 to 31, and zero cannot be expressed.
    const std::uint32_t sign = (imm8 >> 7) & 1, b6 = (imm8 >> 6) & 1;
    const std::uint32_t exponent = ((b6 ^ 1) << 7) | (b6 ? 0x7C : 0) | ((imm8 >> 4) & 3);
    return (sign << 31) | (exponent << 23) | ((imm8 & 0xFu) << 19);
}

void decodeFpDataProcessing(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    if (bit(hw2, 8)) return b.undefined();  // double precision: FPv4-SP has none
    // Bit 6 of the first halfword lies between these opcode bits but belongs to the destination's
    // number, so it is left out.
    const unsigned opc1 = (bit(hw1, 7) << 2) | bits(hw1, 5, 4);
    const unsigned opc2 = bits(hw1, 3, 0);
    const bool op = bit(hw2, 6);
    // A single-precision number has its four-bit field on top and the extra bit at the bottom:
    // field 1 with the extra bit set is S3. The two sources are built the same way.
    in.rd = static_cast<std::uint8_t>((bits(hw2, 15, 12) << 1) | bit(hw1, 6));
    in.rn = static_cast<std::uint8_t>((bits(hw1, 3, 0) << 1) | bit(hw2, 7));
    in.rm = static_cast<std::uint8_t>((bits(hw2, 3, 0) << 1) | bit(hw2, 5));
    const auto set = [&](FpOp o, unsigned cycles) { b.set(fpArithmetic(o), cycles); };
    switch (opc1) {
    case 0b000: return set(op ? FpOp::Vmls : FpOp::Vmla, cycles::kFpMultiplyAccumulate);
    case 0b001: return set(op ? FpOp::Vnmla : FpOp::Vnmls, cycles::kFpMultiplyAccumulate);
    case 0b010: return set(op ? FpOp::Vnmul : FpOp::Vmul, cycles::kFpSimple);
    case 0b011: return set(op ? FpOp::Vsub : FpOp::Vadd, cycles::kFpSimple);
    case 0b100: return op ? b.undefined() : set(FpOp::Vdiv, cycles::kFpDivide);
    case 0b101: return set(op ? FpOp::Vfnma : FpOp::Vfnms, cycles::kFpMultiplyAccumulate);
    case 0b110: return set(op ? FpOp::Vfms : FpOp::Vfma, cycles::kFpMultiplyAccumulate);
    case 0b111: break;
    default: return b.undefined();
    }
    if (!op) {  // VMOV (immediate)
        if (bits(hw2, 7, 4) != 0) return b.undefined();
        // The eight bits are expanded now, so the handler just stores a ready pattern. The high
        // half comes from the field that selects the operation when op is set.
        in.imm = expandFpImmediate((opc2 << 4) | bits(hw2, 3, 0));
        return set(FpOp::VmovImm, cycles::kFpSimple);
    }
    const bool t = bit(hw2, 7);  // opc3 bit 1: VCVTT, VCMPE, and the round-towards-zero and signed selectors
    switch (opc2) {
    case 0b0000: return set(t ? FpOp::Vabs : FpOp::VmovReg, cycles::kFpSimple);
    // The square root is charged like a division, while the negation that shares this opcode is a
    // simple operation.
    case 0b0001: return set(t ? FpOp::Vsqrt : FpOp::Vneg, t ? cycles::kFpDivide : cycles::kFpSimple);
    case 0b0010: return set(t ? FpOp::VcvtF16Top : FpOp::VcvtF16Bottom, cycles::kFpSimple);
    case 0b0011: return set(t ? FpOp::VcvtToF16Top : FpOp::VcvtToF16Bottom, cycles::kFpSimple);
    case 0b0100: return set(t ? FpOp::Vcmpe : FpOp::Vcmp, cycles::kFpSimple);
    case 0b0101:
        // The comparison is with a constant zero, so the fields that would name the second operand
        // have to be zero.
        if (bits(hw2, 3, 0) != 0 || bit(hw2, 5)) return b.undefined();
        return set(t ? FpOp::VcmpeZero : FpOp::VcmpZero, cycles::kFpSimple);
    case 0b1000:  // VCVT from a 32-bit integer
        // X marks the integer as signed, in this and in the other integer and fixed-point
        // conversions.
        if (t) in.flags |= Instruction::kFlagX;
        return set(FpOp::VcvtFromInt, cycles::kFpSimple);
    case 0b1010:
    case 0b1011:
    case 0b1110:
    case 0b1111: {  // VCVT between floating point and fixed point: Sd is both source and destination
        const bool toFixed = bit(opc2, 2);
        const bool isUnsigned = bit(opc2, 0);
        const bool word = t;  // sx: 32-bit fixed point
        const unsigned size = word ? 32 : 16;
        const unsigned imm = (bits(hw2, 3, 0) << 1) | bit(hw2, 5);
        if (imm > size) return b.undefined();
        // The encoding holds the size less the fraction bits, and imm gets the fraction bits back:
        // for a 16-bit value encoded as 8 it is 16 - 8 = 8. The check above keeps this from going
        // below zero; it can only fail for 16 bits, as the field ends at 31.
        in.imm = size - imm;
        if (!isUnsigned) in.flags |= Instruction::kFlagX;
        if (!word) in.flags |= Instruction::kFlagY;
        return set(toFixed ? FpOp::VcvtToFixed : FpOp::VcvtFromFixed, cycles::kFpSimple);
    }
    case 0b1100:
    case 0b1101:  // VCVT, VCVTR to a 32-bit integer
        if (opc2 & 1) in.flags |= Instruction::kFlagX;
        // With the bit set the conversion truncates, as C casts do; with it clear, it follows the
        // rounding mode in FPSCR.
        return set(t ? FpOp::VcvtToInt : FpOp::VcvtToIntRounded, cycles::kFpSimple);
    default: return b.undefined();
    }
}

void decodeFpLoadStore(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const bool p = bit(hw1, 8), u = bit(hw1, 7), w = bit(hw1, 5), load = bit(hw1, 4);
    const bool doubleWord = bit(hw2, 8);
    const unsigned rn = bits(hw1, 3, 0), vd = bits(hw2, 15, 12), d = bit(hw1, 6);
    const unsigned imm8 = hw2 & 0xFF;
    in.rn = static_cast<std::uint8_t>(rn);
    // The first single-precision register: Sd, or the low half of Dd.
    const unsigned first = doubleWord ? ((d << 4) | vd) * 2 : (vd << 1) | d;
    // In a double's number the extra bit is the top one, not the bottom one as for a single. D8
    // starts at S16, and D16 would start at S32, past the last register, which the range checks
    // below refuse.
    in.rd = static_cast<std::uint8_t>(first);
    if (p && !w) {  // VLDR, VSTR
        const std::uint32_t offset = imm8 * 4;
        if (rn == kPc) {
            if (!load) return b.undefined();
            in.imm = u ? b.alignedPc() + offset : b.alignedPc() - offset;
            // Floating-point instructions are not wrapped for PC reads, so this flag has to tell
            // the handler that imm is already the full address and not an offset from rn.
            in.flags |= Instruction::kFlagIndex;  // literal
        } else {
            in.imm = u ? offset : 0u - offset;
        }
        if (doubleWord && first >= 32) return b.undefined();
        b.set(fpLoadStore(load, doubleWord), cycles::kFpLoadStore);
        return;
    }
    if (p == u) return b.undefined();  // P = U = 1 with W: undefined; P = U = 0 is the 64-bit transfer space
    if (w && rn == kPc) return b.undefined();
    if (doubleWord && (imm8 & 1)) return b.undefined();  // FLDMX / FSTMX
    const unsigned words = imm8;
    // The count is in words for singles and doubles alike, so one test keeps the run inside S0 to
    // S31. An empty run is refused.
    if (words == 0 || first + words > 32) return b.undefined();
    if (doubleWord && words > 32) return b.undefined();
    // Here the field holds a count of consecutive registers from rd on, not a bit mask as in the
    // integer transfers.
    in.list = static_cast<std::uint16_t>(words);
    // Set for increment after, clear for decrement before. The checks above have left just these
    // two, and the second only with write-back.
    if (u) in.flags |= Instruction::kFlagAdd;
    if (w) in.flags |= Instruction::kFlagWriteBack;
    if (rn == kPc) return b.undefined();
    b.set(fpLoadStoreMultiple(load), cycles::multiple(words));
}

void decodeFpTransfer(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const unsigned a = bits(hw1, 7, 5);
    const bool toCore = bit(hw1, 4), scalar = bit(hw2, 8);
    in.rd = static_cast<std::uint8_t>(bits(hw2, 15, 12));  // Rt
    if (bits(hw2, 3, 0) != 0) return b.undefined();
    if (!scalar && a == 0) {  // VMOV Sn, Rt / Rt, Sn
        if (bits(hw2, 6, 5) != 0 || in.rd == kSp || in.rd == kPc) return b.undefined();
        // The single's number is built as in the arithmetic forms, so S7 is field 3 with the extra
        // bit set. The core register is kept in rd for both directions.
        in.rn = static_cast<std::uint8_t>((bits(hw1, 3, 0) << 1) | bit(hw2, 7));
        b.set(fpMove(toCore ? FpMove::ToCore : FpMove::FromCore), cycles::kFpMoveCore);
        return;
    }
    if (!scalar && a == 0b111) {  // VMRS, VMSR: FPSCR only
        if (bits(hw1, 3, 0) != 1 || bits(hw2, 7, 5) != 0) return b.undefined();
        if (toCore) {
            if (in.rd == kSp) return b.undefined();
            // Destination 15 sends the comparison flags of FPSCR to the processor's own flags and
            // does not write PC. It is how a conditional branch can follow a VCMP.
            b.set(fpMove(in.rd == kPc ? FpMove::VmrsFlags : FpMove::Vmrs), cycles::kFpSimple);
        } else {
            if (in.rd == kSp || in.rd == kPc) return b.undefined();
            b.set(fpMove(FpMove::Vmsr), cycles::kFpSimple);
        }
        return;
    }
    if (scalar && (a & 0b110) == 0 && bits(hw2, 6, 5) == 0) {  // VMOV.32 Dd[x], Rt / Rt, Dn[x]
        if (in.rd == kSp || in.rd == kPc) return b.undefined();
        const unsigned dReg = (bit(hw2, 7) << 4) | bits(hw1, 3, 0);
        if (dReg >= 16) return b.undefined();
        // Half x of a double is one single-precision register: D3[1] is S(3 * 2 + 1) = S7. The
        // move can then share the handlers of the single-register form.
        in.rn = static_cast<std::uint8_t>(dReg * 2 + bit(hw1, 5));
        b.set(fpMove(toCore ? FpMove::ToCore : FpMove::FromCore), cycles::kFpMoveCore);
        return;
    }
    b.undefined();
}

void decodeFp64Transfer(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    Instruction& in = b.in;
    const bool toCore = bit(hw1, 4), doubleWord = bit(hw2, 8);
    in.rd = static_cast<std::uint8_t>(bits(hw2, 15, 12));  // Rt
    in.ra = static_cast<std::uint8_t>(bits(hw1, 3, 0));    // Rt2
    if (bits(hw2, 7, 6) != 0 || !bit(hw2, 4)) return b.undefined();
    const unsigned vm = bits(hw2, 3, 0), m = bit(hw2, 5);
    const unsigned first = doubleWord ? ((m << 4) | vm) * 2 : (vm << 1) | m;
    // Two consecutive registers are moved, so the first may be S30 at most. The same bound refuses
    // doubles from D16 up, which start at 32, while D15 starts at 30 and passes.
    if (first >= 31) return b.undefined();
    in.rm = static_cast<std::uint8_t>(first);
    const auto bad = [](unsigned r) { return r == kSp || r == kPc; };
    // Reading both words into one core register would lose one of them, so that is refused;
    // sending one register to both halves is allowed.
    if (bad(in.rd) || bad(in.ra) || (toCore && in.rd == in.ra)) return b.undefined();
    b.set(fpMove(toCore ? FpMove::PairToCore : FpMove::PairFromCore), cycles::kFpMovePair);
}

void decodeCoprocessor(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    const unsigned coprocessor = bits(hw2, 11, 8);
    const unsigned op1 = bits(hw1, 9, 4);
    if ((op1 & 0b111110) == 0 || (op1 & 0b110000) == 0b110000) return b.undefined();
    if ((coprocessor & 0b1110) != 0b1010) {
        // Coprocessors other than 10 and 11 get a handler separate from the undefined one, with
        // the coprocessor's number in imm.
        b.in.imm = coprocessor;
        b.set(noCoprocessor(), 1);
        return;
    }
    // Set before any register field is filled, since from here on the number 15 means S15. Left
    // unset, decode() would take it for a read of PC.
    b.fp = true;
    if (bit(hw1, 12)) return b.undefined();  // the unconditional space: nothing of FPv4-SP
    if ((op1 & 0b100000) == 0) {
        // Index, add and write-back are all clear. No load or store uses that combination, so it
        // holds the transfers between two core registers and a pair of singles or a double.
        if ((op1 & 0b111010) == 0b000000) return decodeFp64Transfer(b, hw1, hw2);
        return decodeFpLoadStore(b, hw1, hw2);
    }
    // This bit separates arithmetic, where it is clear, from transfers between the core and a
    // floating-point register.
    if (!bit(hw2, 4)) return decodeFpDataProcessing(b, hw1, hw2);
    return decodeFpTransfer(b, hw1, hw2);
}

void decode32(Builder& b, std::uint16_t hw1, std::uint16_t hw2) {
    b.in.size = 4;
    // The value 0 does not occur in a wide instruction, as it marks a 16-bit branch, so the
    // default below stands for 3.
    const unsigned op1 = bits(hw1, 12, 11), op2 = bits(hw1, 10, 4);
    const bool op = bit(hw2, 15);
    switch (op1) {
    case 0b01:
        if ((op2 & 0b1100100) == 0b0000000) return decodeLoadStoreMultiple(b, hw1, hw2);
        if ((op2 & 0b1100100) == 0b0000100) return decodeDualExclusiveTable(b, hw1, hw2);
        if ((op2 & 0b1100000) == 0b0100000) return decodeShiftedRegister(b, hw1, hw2);
        return decodeCoprocessor(b, hw1, hw2);
    case 0b10:
        // In this group the top bit of the second halfword separates branches and control from
        // immediates; of those, bit 9 of the first halfword picks the plain over the expanded
        // ones.
        if (op) return decodeBranchesAndControl(b, hw1, hw2);
        if (op2 & 0b0100000) return decodePlainImmediate(b, hw1, hw2);
        return decodeModifiedImmediate(b, hw1, hw2);
    default:
        if ((op2 & 0b1110001) == 0b0000000) return decodeStore(b, hw1, hw2);
        // One pattern each for bytes, halfwords and words. The fourth size code matches none of
        // the tests here and ends as undefined.
        if ((op2 & 0b1100111) == 0b0000001 || (op2 & 0b1100111) == 0b0000011 || (op2 & 0b1100111) == 0b0000101)
            return decodeLoad(b, hw1, hw2);
        if ((op2 & 0b1110000) == 0b0100000) return decodeDataProcessingRegister(b, hw1, hw2);
        if ((op2 & 0b1111000) == 0b0110000) return decodeMultiplyAccumulate(b, hw1, hw2);
        if ((op2 & 0b1111000) == 0b0111000) return decodeLongMultiplyDivide(b, hw1, hw2);
        // The tests before this one all need the top bit clear, so the coprocessor space is what
        // remains with it set.
        if (op2 & 0b1000000) return decodeCoprocessor(b, hw1, hw2);
        return b.undefined();
    }
}

}  // namespace

// Leaves the instruction with a handler in both slots whatever the bits are, since an invalid
// encoding gets the faulting one. The second halfword is looked at only when the first announces a
// wide instruction. Nothing is executed or read from memory here.
void decode(Instruction& into, std::uint32_t address, std::uint16_t hw1, std::uint16_t hw2) {
    // The reset is needed because the decoders add to the flags and leave alone the fields they do
    // not use; an entry decoded before would otherwise show through.
    into = Instruction{};
    into.address = address;
    Builder b{into, address};
    if (isWide(hw1)) {
        // The first halfword goes into the low half, the order in which a little-endian memory
        // word holds it: F7FF FFFE is kept as 0xFFFEF7FF.
        into.raw = hw1 | (std::uint32_t{hw2} << 16);
        decode32(b, hw1, hw2);
    } else {
        into.raw = hw1;
        decode16(b, hw1);
    }
    // The run loop keeps r15 up to date only for what reads PC through a register field: its
    // handler, kept for inside IT blocks (where the loop sets r15), is called by one that does.
    const bool readsPc = into.rd == kPc || into.rn == kPc || into.rm == kPc || into.ra == kPc;
    // Handlers that differ between the slots come from 16-bit forms limited to r0 to r7, so they
    // cannot read PC and need no wrapper. The test goes by number alone: a field where 15 means
    // "no register", such as rn in MOV.W, gets the wrapper too. The real handler must stay in
    // runInIt, where the wrapper finds it.
    if (readsPc && !b.fp && into.run == into.runInIt) into.run = exec::withPc();
}

}  // namespace sim
