/*
 * Dumps a stream's halfwords to a scratch file as little-endian bytes, runs objdump on it as raw
 * Thumb code through a shell pipe, and collects the instruction lines, indented for a report.
 */
#include "tests/difftest/disassembly.h"

#include <cstdio>
#include <fstream>

namespace difftest {

std::string disassemble(const Stream& stream, std::uint32_t address, const std::string& scratchPath) {
    {
        // The inner block destroys the ofstream, which flushes and closes the file before objdump
        // opens it.
        std::ofstream out(scratchPath, std::ios::binary);
        for (const auto h : stream.halfwords()) {
            const char bytes[2] = {static_cast<char>(h & 0xFF), static_cast<char>(h >> 8)};
            out.write(bytes, 2);
        }
    }
    char vma[16];
    std::snprintf(vma, sizeof vma, "0x%X", address);
    const std::string command =
        "arm-none-eabi-objdump -D -b binary -marm -Mforce-thumb --adjust-vma=" + std::string(vma) + " '" + scratchPath +
        "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "    (arm-none-eabi-objdump could not be started)\n";
    std::string text, line;
    bool listing = false;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line = buffer;
        // Tested before the heading check below, so the "<.data>:" heading, itself containing a
        // colon, stays out of the text.
        if (listing && line.find(':') != std::string::npos) text += "    " + line;
        if (line.find("<.data>:") != std::string::npos) listing = true;
    }
    pclose(pipe);
    std::remove(scratchPath.c_str());
    return text.empty() ? "    (no disassembly)\n" : text;
}

}  // namespace difftest
