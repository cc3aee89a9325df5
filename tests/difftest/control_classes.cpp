// Hints, special-register access, calls into exceptions, and the branch encodings the stream
// builder uses for forward branches and the final branch to the harness's dump.
#include <array>
#include <string_view>

#include "tests/difftest/gen_context.h"

namespace difftest {
namespace {

constexpr std::string_view kHint = "hint";
constexpr std::string_view kStatus = "status-register";
constexpr std::string_view kException = "exception";
constexpr std::string_view kBranch = "branch";

// MRS's SYSm values that read the same on both cores: the xPSR views, MSP (the stream's SP),
// PRIMASK, BASEPRI, FAULTMASK and CONTROL (whose FPCA bit the FP instructions set).
struct SpecialRegister {
    unsigned sysm;
    std::string_view form;
};
constexpr std::array<SpecialRegister, 12> kReadable{{{0, "mrs-apsr"},
                                                     {1, "mrs-iapsr"},
                                                     {2, "mrs-eapsr"},
                                                     {3, "mrs-xpsr"},
                                                     {5, "mrs-ipsr"},
                                                     {6, "mrs-epsr"},
                                                     {7, "mrs-iepsr"},
                                                     {8, "mrs-msp"},
                                                     {16, "mrs-primask"},
                                                     {17, "mrs-basepri"},
                                                     {19, "mrs-faultmask"},
                                                     {20, "mrs-control"}}};

}  // namespace

void hint(Gen& g, Unit& u) {
    // WFE and WFI are left out: QEMU sleeps in WFE even after SEV, and the harness has no
    // interrupt to wake either.
    switch (g.rng.below(5)) {
    case 0: u.body.push_back(t16(0xBF00, kHint, "nop16")); break;
    case 1: u.body.push_back(t16(0xBF10, kHint, "yield16")); break;
    case 2: u.body.push_back(t16(0xBF40, kHint, "sev16")); break;
    case 3:
        u.body.push_back(t32(0xF3AF, 0x8000 | std::array{0u, 1u, 4u}[g.rng.below(3)], kHint, "nop-yield-sev-w"));
        break;
    default: {  // DMB DSB ISB with any option (those not named act as SY)
        static constexpr std::array<std::string_view, 3> forms{"dsb", "dmb", "isb"};
        const unsigned op = g.rng.below(3);
        u.body.push_back(t32(0xF3BF, 0x8F00 | ((op + 4) << 4) | g.rng.below(16), kHint, forms[op]));
        break;
    }
    }
}

void statusRegister(Gen& g, Unit& u) {
    if (g.rng.coin()) {
        const SpecialRegister& r = g.rng.pick(kReadable);
        u.body.push_back(t32(0xF3EF, 0x8000 | (g.reg() << 8) | r.sysm, kStatus, r.form));
        return;
    }
    // MSR of the APSR views: the flags and Q (mask 10), GE (01) or both (11).
    static constexpr std::array<std::string_view, 3> forms{"msr-apsr-g", "msr-apsr-nzcvq", "msr-apsr-nzcvqg"};
    const unsigned mask = g.rng.range(1, 3);
    u.body.push_back(t32(0xF380 | g.reg(), 0x8000 | (mask << 10) | g.rng.below(4), kStatus, forms[mask - 1]));
}

void exceptionCall(Gen& g, Unit& u) {
    u.conditional = false;
    if (g.rng.coin()) {
        u.body.push_back(t16(0xDF00 | g.rng.below(256), kException, "svc"));
        return;
    }
    // BKPT without a debugger is a HARDFAULT (HFSR.DEBUGEVT); 0xAB is the semihosting call.
    std::uint32_t imm = g.rng.below(256);
    if (imm == 0xAB) imm = 0;
    u.body.push_back(t16(0xBE00 | imm, kException, "bkpt"));
}

Instruction branchConditional16(unsigned cond, std::uint32_t offset) {
    return t16(0xD000 | (cond << 8) | (offset / 2), kBranch, "b-cond16");
}

Instruction branchConditional32(unsigned cond, std::uint32_t offset) {
    const std::uint32_t half = offset / 2;
    return t32(0xF000 | (cond << 6) | ((half >> 11) & 0x3F), 0x8000 | (half & 0x7FF), kBranch, "b-cond-w");
}

Instruction branch16(std::uint32_t offset) { return t16(0xE000 | (offset / 2), kBranch, "b16"); }

Instruction branch32(std::int32_t offset) {
    // S:I1:I2:imm10:imm11:0, with J1 = NOT(I1) EOR S and J2 = NOT(I2) EOR S.
    const auto bits = static_cast<std::uint32_t>(offset);
    const std::uint32_t s = (bits >> 24) & 1, i1 = (bits >> 23) & 1, i2 = (bits >> 22) & 1;
    const std::uint32_t j1 = (i1 ^ 1) ^ s, j2 = (i2 ^ 1) ^ s;
    return t32(0xF000 | (s << 10) | ((bits >> 12) & 0x3FF), 0x9000 | (j1 << 13) | (j2 << 11) | ((bits >> 1) & 0x7FF),
               kBranch, "b-w");
}

Instruction compareBranch(bool nonZero, unsigned rn, std::uint32_t offset) {
    const std::uint32_t half = offset / 2;
    return t16(0xB100 | (nonZero << 11) | ((half >> 5) << 9) | ((half & 0x1F) << 3) | rn, kBranch,
               nonZero ? "cbnz" : "cbz");
}

}  // namespace difftest
