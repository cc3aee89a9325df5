/*
 * Spawns QEMU halted and drives it through its GDB stub over a Unix socket, one request and one
 * reply at a time. The object owns the child process and the connection from construction to
 * destruction. A caller sets breakpoints, continues, and reads registers and memory once the
 * target has stopped. Replies carry binary data as hex text, which is decoded before it is checked
 * for length. Failures are thrown as std::runtime_error, except that a failed run to a breakpoint
 * is reported as false.
 */
#include "tests/difftest/gdb_client.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "sim/debug/packet_framing.h"
#include "tests/difftest/peers.h"

extern char** environ;

namespace difftest {
namespace {

constexpr std::size_t kMaxPayload = 1 << 16;
// Each byte comes back as two hex digits, so a full chunk is 2048 characters, well below
// kMaxPayload.
constexpr std::uint32_t kReadChunk = 0x400;
constexpr unsigned kCoreRegisters = 16;
// 64 bytes of core registers, 96 of FPA registers and 4 of FPA status put xPSR at offset 164.
constexpr std::size_t kXpsrOffset = 4 * kCoreRegisters + 8 * 12 + 4;

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

// Expects a hex digit of either case and does not check it; `| 0x20` folds 'A' to 'a'.
std::uint8_t nibble(char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); }

std::vector<std::uint8_t> bytesOf(const std::string& hexText) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hexText.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(nibble(hexText[i]) << 4 | nibble(hexText[i + 1])));
    return out;
}

}  // namespace

QemuUnderGdb::QemuUnderGdb(const std::string& imagePath, const std::string& socketPath) : socketPath_(socketPath) {
    const std::string qemu = qemuExecutable();
    const std::vector<std::string> args{qemu,         "-M",
                                        "mps2-an386", "-nodefaults",
                                        "-display",   "none",
                                        "-nic",       "none",
                                        "-icount",    "shift=0,sleep=off",
                                        "-chardev",   "socket,id=gdb,path=" + socketPath + ",server=on,wait=off",
                                        "-gdb",       "chardev:gdb",
                                        "-S",         "-kernel",
                                        imagePath};
    std::vector<char*> argv;
    // argv borrows the strings' buffers, so `args` must stay alive and unchanged until the spawn
    // returns.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Returns an error number directly, rather than -1 with errno.
    const int spawned = posix_spawnp(&pid_, qemu.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + qemu);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // QEMU creates the socket some time after it is spawned, so connecting is retried 200 times,
    // 10 ms apart, for about two seconds. Each attempt takes a new socket, as one whose connect
    // failed cannot portably be reused.
    for (int attempt = 0; attempt < 200 && fd_ < 0; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            fd_ = fd;
        } else {
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The destructor does not run when a constructor throws, so the child and socket file are
    // cleared here.
    if (fd_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        std::remove(socketPath_.c_str());
        throw std::runtime_error(qemu + " did not open its GDB stub");
    }
}

QemuUnderGdb::~QemuUnderGdb() {
    if (fd_ >= 0) close(fd_);
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    // Killing comes before waitpid, which would otherwise block on a running QEMU.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(socketPath_.c_str());
}

std::string QemuUnderGdb::receive(std::chrono::milliseconds timeout) {
    sim::debug::PacketReader reader(kMaxPayload);
    // One deadline covers the whole reply, however many reads it takes; the time left is worked
    // out again for each poll.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            throw std::runtime_error("no answer from QEMU's GDB stub");
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) throw std::runtime_error("QEMU closed its GDB stub");
        for (ssize_t i = 0; i < n; ++i) {
            auto got = reader.feed(buffer[i]);
            // Anything else the reader reports is skipped. The reader and the rest of the buffer
            // are dropped on return, which relies on QEMU sending one packet per request.
            if (got && got->kind == sim::debug::Received::Kind::Packet) {
                if (::write(fd_, "+", 1) != 1) throw std::runtime_error("cannot acknowledge to QEMU");
                return got->payload;
            }
        }
    }
}

std::string QemuUnderGdb::request(const std::string& payload, std::chrono::milliseconds timeout) {
    const std::string packet = sim::debug::framePacket(payload);
    if (::write(fd_, packet.data(), packet.size()) != static_cast<ssize_t>(packet.size()))
        throw std::runtime_error("cannot write to QEMU");
    return receive(timeout);
}

void QemuUnderGdb::breakAt(std::uint32_t address) {
    // Z1 asks for a hardware breakpoint; the kind, 2, stands for a 16-bit Thumb instruction.
    if (request("Z1," + hex(address) + ",2") != "OK")
        throw std::runtime_error("QEMU refused a breakpoint at 0x" + hex(address));
}

bool QemuUnderGdb::runToBreakpoint(std::chrono::milliseconds timeout) {
    try {
        const std::string stop = request("c", timeout);
        // A 'T' reply reports a stop by signal, as at a breakpoint, while an exit arrives as 'W'
        // or 'X'.
        return !stop.empty() && stop[0] == 'T';
    } catch (const std::runtime_error&) {
        return false;
    }
}

std::array<std::uint32_t, QemuUnderGdb::kRegisters> QemuUnderGdb::registers() {
    // Without a target description QEMU's 'g' holds r0-r15, eight 12-byte FPA registers, the FPA
    // status and then xPSR.
    const auto bytes = bytesOf(request("g"));
    if (bytes.size() < kXpsrOffset + 4) throw std::runtime_error("QEMU gave too few registers");
    const auto at = [&](std::size_t i) {
        // Little-endian. The top byte is widened to unsigned first, because shifting it as an int
        // could reach the sign bit.
        return bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<std::uint32_t>(bytes[i + 3]) << 24;
    };
    std::array<std::uint32_t, kRegisters> out{};
    for (unsigned i = 0; i < kCoreRegisters; ++i) out[i] = at(4 * i);
    out[kXpsr] = at(kXpsrOffset);
    return out;
}

std::vector<std::uint8_t> QemuUnderGdb::read(std::uint32_t address, std::uint32_t length) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t at = 0; at < length; at += kReadChunk) {
        // The last chunk is whatever remains: 0x900 bytes are read as 0x400, 0x400 and 0x100.
        const std::uint32_t n = std::min(kReadChunk, length - at);
        const auto chunk = bytesOf(request("m" + hex(address + at) + "," + hex(n)));
        if (chunk.size() != n) throw std::runtime_error("QEMU could not read memory at 0x" + hex(address + at));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace difftest
