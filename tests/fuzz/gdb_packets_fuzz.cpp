// GDB's remote protocol on any bytes: the packet framing and every command, against a target
// with a little memory. Every reply must be a packet the client can read; a payload framed
// and read back must come out as it went in.
#include <array>
#include <string>
#include <string_view>

#include "sim/debug/gdb_session.h"
#include "sim/debug/packet_framing.h"
#include "sim/debug/target_description.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

using namespace sim::debug;

constexpr std::uint32_t kMemoryBase = 0x20000000;

class FuzzTarget : public DebugTarget {
public:
    std::optional<std::uint64_t> readRegister(unsigned n) override {
        if (n >= registers.size()) return std::nullopt;
        return registers[n];
    }
    bool writeRegister(unsigned n, std::uint64_t value) override {
        if (n >= registers.size()) return false;
        registers[n] = value;
        return true;
    }
    std::size_t readMemory(std::uint32_t address, std::span<std::uint8_t> bytes) override {
        std::size_t n = 0;
        for (; n < bytes.size() && address + n - kMemoryBase < memory.size(); ++n)
            bytes[n] = memory[address + n - kMemoryBase];
        return n;
    }
    std::size_t writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override {
        std::size_t n = 0;
        for (; n < bytes.size() && address + n - kMemoryBase < memory.size(); ++n)
            memory[address + n - kMemoryBase] = bytes[n];
        return n;
    }
    bool setBreakpoint(std::uint32_t, bool) override { return true; }
    bool setWatchpoint(WatchKind, std::uint32_t address, std::uint32_t length, bool) override {
        FUZZ_CHECK(length > 0 && std::uint64_t{address} + length <= std::uint64_t{1} << 32);
        return true;
    }
    void resume(bool) override {}
    void interrupt() override {}
    void reset() override {}
    std::string timeReport() const override { return "0 s"; }
    void detach() override {}
    void kill() override {}

    std::array<std::uint64_t, kRegisters.size()> registers{};
    std::array<std::uint8_t, 4096> memory{};
};

// Every byte the session sent is part of an acknowledgement or of a packet with a good checksum.
void checkReplies(std::string_view bytes) {
    PacketReader reader(1 << 20);
    for (const char c : bytes) {
        const std::optional<Received> r = reader.feed(c);
        if (r)
            FUZZ_CHECK(r->kind == Received::Kind::Packet || r->kind == Received::Kind::Ack ||
                       r->kind == Received::Kind::Nack);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A payload framed and read back: whole when the packet as sent ('$', the payload with its
    // escapes, '#' and two digits) fits the size the session takes, refused as oversized when not.
    {
        const std::string framed = framePacket(bytes);
        constexpr std::size_t kFraming = 4;
        PacketReader reader(GdbSession::kPacketSize);
        std::optional<Received> got;
        for (const char c : framed) got = reader.feed(c);
        FUZZ_CHECK(got);
        if (framed.size() - kFraming <= GdbSession::kPacketSize)
            FUZZ_CHECK(got->kind == Received::Kind::Packet && got->payload == bytes);
        else
            FUZZ_CHECK(got->kind == Received::Kind::Oversized);
    }
    // The bytes as a client's, in pieces split at each line feed, the target stopping whenever
    // it was resumed.
    FuzzTarget target;
    GdbSession session(target);
    std::size_t start = 0;
    while (start <= bytes.size() && !session.ended()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        checkReplies(session.receive(bytes.substr(start, end - start)));
        if (session.running()) checkReplies(session.stopped({StopEvent::Kind::Step}));
        start = end + 1;
    }
    return 0;
}
