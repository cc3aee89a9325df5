#pragma once
// The registers the debugger sees, by the numbers the remote protocol uses ('g', 'p' and 'P'
// packets), and the target description (XML) that tells GDB about them: the M-profile core
// registers, the system registers, and the FPU's d0-d15 and fpscr, from which GDB derives the
// single-precision registers s0-s31.
#include <array>
#include <cstdint>
#include <string_view>

namespace sim::debug {

enum class RegisterKind {
    Core,    // r0-r12, sp, lr, pc, xpsr
    System,  // msp, psp, primask, basepri, faultmask, control
    Double,  // d0-d15: the pairs s(2n), s(2n+1)
    Fpscr,
};

struct RegisterInfo {
    std::string_view name;
    unsigned bytes;
    RegisterKind kind;
};

inline constexpr unsigned kPcRegister = 15;
inline constexpr unsigned kFirstDoubleRegister = 23;
inline constexpr unsigned kDoubleRegisters = 16;

// Index = register number.
extern const std::array<RegisterInfo, 40> kRegisters;

// The whole description, as qXfer:features:read:target.xml serves it in pieces.
std::string_view targetDescription();

}  // namespace sim::debug
