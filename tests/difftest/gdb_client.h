#pragma once
// Just enough of a GDB remote-protocol client to drive QEMU's GDB stub: started halted on a Unix
// socket, breakpoints, continue, and reads of registers and memory.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace difftest {

class QemuUnderGdb {
public:
    // Starts QEMU on the image, halted before its first instruction, its stub on `socketPath`.
    QemuUnderGdb(const std::string& imagePath, const std::string& socketPath);
    ~QemuUnderGdb();
    QemuUnderGdb(const QemuUnderGdb&) = delete;
    QemuUnderGdb& operator=(const QemuUnderGdb&) = delete;

    void breakAt(std::uint32_t address);
    // Runs until a breakpoint; returns false when QEMU stopped otherwise (exited, a lockup) or
    // not within the time.
    bool runToBreakpoint(std::chrono::milliseconds timeout);
    // r0-r15, then xPSR.
    static constexpr unsigned kRegisters = 17;
    static constexpr unsigned kXpsr = 16;
    std::array<std::uint32_t, kRegisters> registers();
    std::vector<std::uint8_t> read(std::uint32_t address, std::uint32_t length);

private:
    std::string request(const std::string& payload, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::string receive(std::chrono::milliseconds timeout);

    std::string socketPath_;
    int pid_ = -1;
    int fd_ = -1;
};

}  // namespace difftest
