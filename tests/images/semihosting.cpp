// Semihosting requests as a debugger serves them: text by SYS_WRITE0, SYS_WRITEC and SYS_WRITE,
// then SYS_EXIT with the application-exit reason and status 7 in its argument block.
#include <cstdint>

namespace {

constexpr std::uint32_t SYS_WRITEC = 0x03;
constexpr std::uint32_t SYS_WRITE0 = 0x04;
constexpr std::uint32_t SYS_WRITE = 0x05;
constexpr std::uint32_t SYS_EXIT = 0x18;
constexpr std::uint32_t ADP_Stopped_ApplicationExit = 0x20026;
constexpr std::uint32_t kStderr = 2;

std::uint32_t semihost(std::uint32_t operation, const void* argument) {
    register std::uint32_t r0 asm("r0") = operation;
    register const void* r1 asm("r1") = argument;
    asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

}  // namespace

extern "C" {
std::uint32_t writeResult = 1;
std::uint32_t afterExit;
}

int main() {
    semihost(SYS_WRITE0, "hello, ");
    const char c = 'h';
    semihost(SYS_WRITEC, &c);
    static const char text[] = "ost\n";
    const std::uint32_t block[] = {kStderr, reinterpret_cast<std::uint32_t>(text), sizeof text - 1};
    writeResult = semihost(SYS_WRITE, block);
    const std::uint32_t exit[] = {ADP_Stopped_ApplicationExit, 7};
    semihost(SYS_EXIT, exit);
    afterExit = 1;
    for (;;) {}
}
