#pragma once
// What the instruction classes share while they build a stream: the random source, where SP
// stands, whether the unit goes into an IT block, and the helpers that pick registers, scratch
// addresses and immediates the architecture allows.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/difftest/harness_layout.h"
#include "tests/difftest/rng.h"
#include "tests/difftest/stream.h"

namespace difftest {

// One class's contribution: instructions that set up what the body needs (base addresses,
// divisors), then the body. A unit whose body is one instruction that changes neither SP nor the
// flow can be made conditional in an IT block, its setup placed before the IT.
struct Unit {
    std::vector<Instruction> setup;
    std::vector<Instruction> body;
    int spChange = 0;         // bytes added to SP
    bool conditional = true;  // the body may sit in an IT block
};

constexpr std::uint32_t kCcrUnalignTrp = 1u << 3;
constexpr std::uint32_t kCcrDiv0Trp = 1u << 4;
constexpr unsigned kRegisters = 13;  // streams write r0-r12 only
constexpr unsigned kSp = 13;
constexpr unsigned kPc = 15;
// How far SP may move from DT_STREAM_SP: leaves room below for an exception frame and the dump's
// pushes inside the stack region, and for a POP of every register above.
constexpr int kSpReach = 0x80;

class Gen {
public:
    explicit Gen(std::uint64_t seed) : rng(seed) {}

    Rng rng;
    int sp = 0;         // SP relative to DT_STREAM_SP
    bool inIt = false;  // the unit being built goes inside an IT block (as its first instruction)
    std::uint32_t ccr = 0;

    unsigned low() { return rng.below(8); }
    unsigned reg() { return rng.below(kRegisters); }
    // A register of r0-r12 other than those given.
    unsigned regExcept(std::initializer_list<unsigned> others);
    unsigned lowExcept(std::initializer_list<unsigned> others);
    unsigned sreg() { return rng.below(32); }  // s0-s31
    unsigned dreg() { return rng.below(16); }  // d0-d15
    unsigned cond() { return rng.below(14); }  // EQ..LE

    // An address in the data scratch with room for `bytes` after it, a multiple of `align`.
    std::uint32_t scratch(unsigned bytes, unsigned align);
    // Alignment for a single load or store of `size` bytes: naturally aligned mostly, anything
    // now and then (a fault where CCR.UNALIGN_TRP is set, a plain access otherwise).
    unsigned singleAlign(unsigned size) { return size > 1 && rng.percent(80) ? size : 1; }
    std::uint32_t spAddress() const { return DT_STREAM_SP + sp; }
    // Room above SP inside the stack region.
    std::uint32_t roomAboveSp() const { return DT_STACK + DT_STACK_BYTES - spAddress(); }

    // MOVW (and MOVT when needed) of `value` into `rd`, into the unit's setup.
    void load(Unit& unit, unsigned rd, std::uint32_t value);
    // A random Thumb-2 modified immediate (the 12-bit i:imm3:imm8 field), only valid ones.
    std::uint32_t modifiedImmediate();
    // A register list of r0-r12 with between minCount and maxCount registers, none of `without`.
    std::uint32_t registerList(unsigned minCount, unsigned maxCount, std::uint32_t without = 0);
};

// The classes. Each adds one unit.
void dataProcessing16(Gen& g, Unit& u);
void dataProcessingImmediate(Gen& g, Unit& u);
void dataProcessingPlainImmediate(Gen& g, Unit& u);
void dataProcessingShiftedRegister(Gen& g, Unit& u);
void registerShift(Gen& g, Unit& u);
void multiply(Gen& g, Unit& u);
void longMultiply(Gen& g, Unit& u);
void dspMultiply(Gen& g, Unit& u);
void parallelAddSubtract(Gen& g, Unit& u);
void saturate(Gen& g, Unit& u);
void packing(Gen& g, Unit& u);
void divide(Gen& g, Unit& u);
void bitField(Gen& g, Unit& u);
void extend(Gen& g, Unit& u);
void reverse(Gen& g, Unit& u);
void loadStore(Gen& g, Unit& u);
void loadStoreDual(Gen& g, Unit& u);
void loadStoreMultiple(Gen& g, Unit& u);
void stack(Gen& g, Unit& u);
void exclusive(Gen& g, Unit& u);
void hint(Gen& g, Unit& u);
void statusRegister(Gen& g, Unit& u);
void fpArithmetic(Gen& g, Unit& u);
void fpCompare(Gen& g, Unit& u);
void fpConvert(Gen& g, Unit& u);
void fpMove(Gen& g, Unit& u);
void fpLoadStore(Gen& g, Unit& u);
void fpStatus(Gen& g, Unit& u);
void exceptionCall(Gen& g, Unit& u);
// An encoding ARMv7-M leaves undefined, as the stream's last instruction.
Instruction undefinedEncoding(Gen& g);

// Branch encodings with their offsets (from the branch's address + 4), forward only except B.W.
Instruction branchConditional16(unsigned cond, std::uint32_t offset);
Instruction branchConditional32(unsigned cond, std::uint32_t offset);
Instruction branch16(std::uint32_t offset);
Instruction branch32(std::int32_t offset);
Instruction compareBranch(bool nonZero, unsigned rn, std::uint32_t offset);

}  // namespace difftest
