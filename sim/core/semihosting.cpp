// Semihosting through BKPT 0xAB, as a debugger provides it: r0 holds the operation, r1 its
// argument (or the address of an argument block); the result goes back in r0 and execution goes
// on after the BKPT. Only output and exit are served, which is what test images use.
#include <string>

#include "sim/core/core.h"

namespace sim {

namespace {

constexpr std::uint16_t kBkptMask = 0xFF00;
constexpr std::uint16_t kBkpt = 0xBE00;
constexpr std::uint16_t kSemihostingImmediate = 0xAB;

constexpr std::uint32_t SYS_WRITEC = 0x03;
constexpr std::uint32_t SYS_WRITE0 = 0x04;
constexpr std::uint32_t SYS_WRITE = 0x05;
constexpr std::uint32_t SYS_EXIT = 0x18;
constexpr std::uint32_t SYS_EXIT_EXTENDED = 0x20;
constexpr std::uint32_t ADP_Stopped_ApplicationExit = 0x20026;

constexpr std::uint32_t kBkptSize = 2;
constexpr std::size_t kMaxString = 4096;  // a SYS_WRITE0 string is cut here if no NUL comes first

}  // namespace

bool Core::semihostingCall() {
    const std::uint16_t instruction = fetchHalf(pc);
    if ((instruction & kBkptMask) != kBkpt || (instruction & 0xFF) != kSemihostingImmediate) return false;
    const std::uint32_t operation = r[0];
    const std::uint32_t argument = r[1];
    std::uint32_t result = 0;
    std::string text;
    const auto append = [&](std::uint32_t address, std::size_t length, bool untilNul) {
        for (std::size_t i = 0; i < length; ++i) {
            const auto byte = memoryByte(address + static_cast<std::uint32_t>(i));
            if (!byte || (untilNul && *byte == 0)) return i;
            text.push_back(static_cast<char>(*byte));
        }
        return length;
    };
    switch (operation) {
    case SYS_WRITEC: append(argument, 1, false); break;
    case SYS_WRITE0: append(argument, kMaxString, true); break;
    case SYS_WRITE: {
        // Block: handle, buffer address, length; r0 returns the bytes not written.
        const auto buffer = memoryWord(argument + 4);
        const auto length = memoryWord(argument + 8);
        if (!buffer || !length) {
            result = 0xFFFFFFFF;
            break;
        }
        result = static_cast<std::uint32_t>(*length - append(*buffer, *length, false));
        break;
    }
    case SYS_EXIT:
    case SYS_EXIT_EXTENDED: {
        // The reason in r1 itself, or a block of reason and status at r1.
        int status = 1;
        if (operation == SYS_EXIT && argument == ADP_Stopped_ApplicationExit) {
            status = 0;
        } else if (memoryWord(argument) == ADP_Stopped_ApplicationExit) {
            status = static_cast<int>(memoryWord(argument + 4).value_or(1));
        }
        exitStatus = status;
        stopSoon();
        break;
    }
    default: result = 0xFFFFFFFF; break;  // not served
    }
    if (!text.empty()) semihostingOutput.emit(text);
    r[0] = result;
    pc += kBkptSize;
    return true;
}

}  // namespace sim
