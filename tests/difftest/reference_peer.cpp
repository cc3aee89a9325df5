// QEMU's ARMv7-M as the reference: one process per harness image, its console output on stdout.
#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/difftest/peers.h"

namespace difftest {
namespace {

// A batch runs in well under a second; a hung reference fails the run instead of holding it.
constexpr int kTimeoutSeconds = 30;

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

std::string qemuExecutable() {
    const char* configured = std::getenv("DIFFTEST_QEMU");
    return configured && *configured ? configured : "qemu-system-arm";
}

PeerOutput runReference(const std::string& imagePath) {
    const std::string errors = imagePath + ".stderr";
    const std::string command = "timeout " + std::to_string(kTimeoutSeconds) + " " + quote(qemuExecutable()) +
                                " -M mps2-an386 -nodefaults -display none -nic none -icount shift=0,sleep=off"
                                " -semihosting-config enable=on,target=native -kernel " +
                                quote(imagePath) + " 2>" + quote(errors);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start " + qemuExecutable());
    PeerOutput out;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.bytes.insert(out.bytes.end(), buffer, buffer + n);
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // QEMU's last words, without its warning about the board's network interface.
        std::string text = readFile(errors), last;
        for (std::size_t at = 0; at < text.size();) {
            const auto end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            if (line.find("fatal") != std::string::npos || line.find("rror") != std::string::npos)
                last += (last.empty() ? "" : "; ") + line;
            at = end + 1;
        }
        out.failure =
            qemuExecutable() + " stopped (status " + std::to_string(status) + ")" + (last.empty() ? "" : ": " + last);
    }
    std::remove(errors.c_str());
    return out;
}

}  // namespace difftest
