// The protocol's commands against a fake target: what each packet does to the target and what
// the client gets back.
#include "sim/debug/gdb_session.h"

#include <gtest/gtest.h>

#include "sim/debug/hex.h"
#include "sim/debug/target_description.h"

namespace sim::debug {
namespace {

// 256 bytes of memory at 0x1000 (byte i holds i), breakpoints anywhere but address 0.
class FakeTarget : public DebugTarget {
public:
    static constexpr std::uint32_t kMemoryBase = 0x1000;

    // Gives registers distinct values that tests can predict. Register 1 holds 0x11111111 + 1 =
    // 0x11111112, and register 0x17 (23, and 23 % 15 = 8) holds 0x88888888 + 0x17 = 0x8888889F.
    // The remainder keeps the multiple at 0xEEEEEEEE or less, so the value fits the 32-bit
    // registers too.
    FakeTarget() {
        for (unsigned n = 0; n < registers.size(); ++n) registers[n] = 0x11111111u * (n % 15) + n;
        registers[kPcRegister] = 0x00000100;
        for (unsigned i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i);
    }

    std::optional<std::uint64_t> readRegister(unsigned n) override {
        if (n >= registers.size()) return std::nullopt;
        return registers[n];
    }
    bool writeRegister(unsigned n, std::uint64_t value) override {
        if (n >= registers.size()) return false;
        registers[n] = value;
        return true;
    }
    // Returns how many bytes could be read, which may be fewer than asked. A read of 4 at 0x10FE
    // gives 2, and the session then replies with those two; only a count of 0 becomes an error.
    std::size_t readMemory(std::uint32_t address, std::span<std::uint8_t> bytes) override {
        std::size_t n = 0;
        // The subtraction is unsigned, so an address below kMemoryBase wraps to a huge offset and
        // fails the same comparison as one past the end.
        for (; n < bytes.size() && address + n - kMemoryBase < memory.size(); ++n)
            bytes[n] = memory[address + n - kMemoryBase];
        return n;
    }
    // Stores what fits and returns that count. Unlike a read, a short write is an error to the
    // client: two bytes at 0x10FF store one and are answered E0e.
    std::size_t writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override {
        std::size_t n = 0;
        for (; n < bytes.size() && address + n - kMemoryBase < memory.size(); ++n)
            memory[address + n - kMemoryBase] = bytes[n];
        return n;
    }
    bool setBreakpoint(std::uint32_t address, bool present) override {
        if (address == 0) return false;
        if (present)
            breakpoints.insert(address);
        else
            breakpoints.erase(address);
        return true;
    }
    // Logs placing and removing alike, in order, and accepts everything. An E16 for a watchpoint
    // therefore comes from the session's own check of the range, not from here.
    bool setWatchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length, bool present) override {
        watchpoints.push_back({kind, address, length, present});
        return true;
    }
    // Only notes the request. Nothing here ever stops again by itself, so a test that resumes must
    // call the session's stopped() to play the target's part.
    void resume(bool step) override { resumes.push_back(step); }
    void interrupt() override { ++interrupts; }
    void reset() override {
        ++resets;
        registers[kPcRegister] = 0x200;
    }
    std::string timeReport() const override { return "1.5 ms"; }
    void detach() override { detached = true; }
    void kill() override { killed = true; }

    struct Watch {
        WatchKind kind;
        std::uint32_t address, length;
        bool present;
        bool operator==(const Watch&) const = default;
    };
    // 64 bits each so that the double registers fit; the 32-bit registers use the low half.
    std::array<std::uint64_t, kRegisters.size()> registers{};
    std::array<std::uint8_t, 256> memory{};
    std::set<std::uint32_t> breakpoints;
    std::vector<Watch> watchpoints;
    std::vector<bool> resumes;  // step or not, per resume
    int interrupts = 0;
    int resets = 0;
    bool detached = false;
    bool killed = false;
};

// Every packet in a stream of bytes the session sent, acknowledgements dropped.
std::vector<std::string> packetsIn(std::string_view bytes) {
    // The reader takes one byte at a time and hands back a result only when that byte completes
    // something. Acknowledgements come back as another kind and are skipped.
    PacketReader reader(1 << 16);
    std::vector<std::string> packets;
    for (const char c : bytes)
        if (auto r = reader.feed(c); r && r->kind == Received::Kind::Packet) packets.push_back(r->payload);
    return packets;
}

struct Client {
    // Must stay ahead of session: members are initialised in the order of declaration, and session
    // is built on target.
    FakeTarget target;
    GdbSession session{target};

    // Sends one packet; returns the replies, after checking that it was acknowledged first.
    std::vector<std::string> send(std::string_view payload) {
        const std::string out = session.receive(framePacket(payload));
        EXPECT_TRUE(out.starts_with("+")) << payload << " got " << out;
        return packetsIn(out);
    }
    std::string ask(std::string_view payload) {
        const auto replies = send(payload);
        EXPECT_EQ(replies.size(), 1u) << payload;
        return replies.empty() ? "<none>" : replies.back();
    }
};

TEST(GdbSession, AnswersEachCommand) {
    // Numbers in packets are hexadecimal, register values are bytes in target order. p28 asks for
    // register 40, one past the last. In the cases below, E01 answers a request that cannot be
    // parsed or whose length does not match its data, E16 one that is well formed but refused, and
    // E0e memory that is not there. An empty reply means the command is not supported. The watch
    // ranges are tried at their limit: 0xFFFFFFFC + 4 just reaches the top of the address space,
    // 0xFFFFFF00 + 0x101 passes it by one byte.
    const struct {
        std::string request;
        std::string reply;
    } cases[] = {
        {"?", "T05"},
        {"p0", "00000000"},
        {"p1", "12111111"},
        {"pf", "00010000"},           // pc, little-endian
        {"p17", "9f88888800000000"},  // d0: eight bytes
        {"p27", "c0999999"},          // fpscr: four
        {"p28", "E16"},
        {"p", "E01"},
        {"pxyz", "E01"},
        {"P1=44332211", "OK"},
        {"P1=4433", "E01"},
        {"P28=00000000", "E16"},
        {"P1", "E01"},
        {"m1000,4", "00010203"},
        {"m10fe,4", "feff"},  // as far as memory goes
        {"m2000,4", "E0e"},
        {"m1000,0", ""},
        {"m1000", "E01"},
        {"m100000000,4", "E01"},
        {"M1000,2:abcd", "OK"},
        {"M1000,2:abc", "E01"},
        {"M1000,3:abcd", "E01"},
        {"M10ff,2:abcd", "E0e"},
        {"X1000,2:ab", "OK"},
        {"X1000,3:ab", "E01"},
        {"Z0,200,2", "OK"},
        {"Z1,200,2", "OK"},
        {"z0,200,2", "OK"},
        {"Z0,0,2", "E16"},
        {"Z0,zz,2", "E01"},
        {"Z0200", "E01"},
        {"Z2,20000000,4", "OK"},
        {"Z3,20000000,1", "OK"},
        {"Z4,20000000,2", "OK"},
        {"Z2,20000000,0", "E16"},
        {"Z2,fffffffc,4", "OK"},     // up to the top of the address space
        {"Z2,fffffffc,100", "E16"},  // past it: a range that wraps could never be hit
        {"z4,ffffff00,101", "E16"},
        {"Z9,200,2", ""},
        {"qAttached", "1"},
        {"qAttached:1", "1"},
        {"qC", "QC1"},
        {"qfThreadInfo", "m1"},
        {"qsThreadInfo", "l"},
        {"Hg0", "OK"},
        {"Hc-1", "OK"},
        {"T1", "OK"},
        {"qSymbol::", "OK"},
        {"vCont?", "vCont;c;C;s;S"},
        {"vCont;q", "E01"},
        {"vCont;", "E01"},  // no action at all
        {"vCont;c;;s", "E01"},
        {"qXfer:features:read:other.xml:0,10", "E16"},
        {"qXfer:features:read:target.xml", "E01"},
        {"qXfer:features:read:target.xml:zz", "E01"},
        {"qRcmd,zz", "E01"},
        {"C", "E01"},
        {"cxyz", "E01"},
        {"vMustReplyEmpty", ""},
        {"qTStatus", ""},
        {"bogus", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // A new client for each case, as some of them write registers or memory that others read.
        Client client;
        EXPECT_EQ(client.ask(c.request), c.reply) << c.request;
        EXPECT_FALSE(client.session.running()) << c.request;
    }
}

TEST(GdbSession, CommandsReachTheTarget) {
    Client client;
    // The bytes come lowest first, so 44 33 22 11 is the value 0x11223344.
    client.ask("P1=44332211");
    EXPECT_EQ(client.target.registers[1], 0x11223344u);
    client.ask("P17=0102030405060708");
    EXPECT_EQ(client.target.registers[kFirstDoubleRegister], 0x0807060504030201u);
    client.ask("M1000,2:abcd");
    EXPECT_EQ(client.target.memory[0], 0xAB);
    EXPECT_EQ(client.target.memory[1], 0xCD);
    client.ask("X1002,3:##*");  // binary data, escaped on the line
    EXPECT_EQ(client.target.memory[2], '#');
    EXPECT_EQ(client.target.memory[3], '#');
    EXPECT_EQ(client.target.memory[4], '*');
    client.ask("Z0,200,2");
    client.ask("Z1,300,4");
    // Takes away only the breakpoint at 0x200. Both kinds, Z0 and Z1, end up in the target's one
    // set, where 0x300 remains.
    client.ask("z0,200,2");
    EXPECT_EQ(client.target.breakpoints, std::set<std::uint32_t>{0x300});
    client.ask("Z2,20000000,4");
    client.ask("Z3,20000004,1");
    client.ask("z4,20000008,2");
    const std::vector<FakeTarget::Watch> watches{{WatchKind::Write, 0x20000000, 4, true},
                                                 {WatchKind::Read, 0x20000004, 1, true},
                                                 {WatchKind::Access, 0x20000008, 2, false}};
    EXPECT_EQ(client.target.watchpoints, watches);
}

TEST(GdbSession, ReadsAndWritesAllRegistersAtOnce) {
    Client client;
    const std::string all = client.ask("g");
    std::size_t expected = 0;
    // Two hex digits for each byte, with registers of four and eight bytes mixed.
    for (const RegisterInfo& r : kRegisters) expected += 2 * r.bytes;
    ASSERT_EQ(all.size(), expected);
    // The offset holds because the registers before pc are four bytes wide, at eight digits each.
    EXPECT_EQ(all.substr(2 * 4 * kPcRegister, 8), "00010000");

    std::string changed = all;
    changed.replace(0, 8, "efbeadde");
    EXPECT_EQ(client.ask("G" + changed), "OK");
    EXPECT_EQ(client.target.registers[0], 0xDEADBEEFu);
    EXPECT_EQ(client.ask("g"), changed);
    // One byte too few, then one too many: the packet has to cover the registers exactly.
    EXPECT_EQ(client.ask("G" + changed.substr(2)), "E01");
    EXPECT_EQ(client.ask("G" + changed + "00"), "E01");
}

TEST(GdbSession, ServesTheTargetDescriptionInPieces) {
    Client client;
    std::string xml;
    // Each request starts at the length collected so far. The reply's first character tells
    // whether more follows (m) or this was the last piece (l). An m piece must be full, 0x100
    // characters and the letter, so each pass moves on and the loop ends.
    for (;;) {
        char request[64];
        std::snprintf(request, sizeof request, "qXfer:features:read:target.xml:%zx,100", xml.size());
        const std::string piece = client.ask(request);
        ASSERT_FALSE(piece.empty());
        xml += piece.substr(1);
        if (piece[0] == 'l') break;
        ASSERT_EQ(piece[0], 'm');
        ASSERT_EQ(piece.size(), 0x101u);
    }
    EXPECT_EQ(xml, targetDescription());
    // An offset past the end is no error, just a last piece with nothing in it.
    EXPECT_EQ(client.ask("qXfer:features:read:target.xml:ffff,100"), "l");
}

TEST(GdbSession, TargetDescriptionNamesEveryRegister) {
    const std::string_view xml = targetDescription();
    for (const char* feature : {"org.gnu.gdb.arm.m-profile", "org.gnu.gdb.arm.m-system", "org.gnu.gdb.arm.vfp"})
        EXPECT_NE(xml.find(std::string("<feature name=\"") + feature + "\">"), std::string_view::npos) << feature;
    // A client finds a register by its regnum, so the number in the description must be the index
    // into kRegisters that p and P use, and the bit size must match the bytes sent.
    for (unsigned n = 0; n < kRegisters.size(); ++n) {
        const std::string reg = "<reg name=\"" + std::string(kRegisters[n].name) + "\" bitsize=\"" +
                                std::to_string(8 * kRegisters[n].bytes) + "\" regnum=\"" + std::to_string(n) + "\"";
        EXPECT_NE(xml.find(reg), std::string_view::npos) << reg;
    }
}

TEST(GdbSession, OffersItsFeatures) {
    Client client;
    const std::string reply = client.ask("qSupported:multiprocess+;swbreak+;hwbreak+;xmlRegisters=arm");
    for (const char* feature :
         {"PacketSize=1000", "qXfer:features:read+", "QStartNoAckMode+", "vContSupported+", "swbreak+", "hwbreak+"})
        EXPECT_NE(reply.find(feature), std::string::npos) << feature << " in " << reply;
}

TEST(GdbSession, AcknowledgesAndRetransmits) {
    Client client;
    // The checksum is the sum of the payload's bytes modulo 256, so for "?" alone it is the
    // character's own code, 0x3f.
    EXPECT_EQ(client.session.receive("$?#00"), "-");  // bad checksum: no reply, a request to resend
    EXPECT_EQ(client.session.receive("$?#3f"), "+" + framePacket("T05"));
    // The resent reply carries no new "+", because no new packet was received.
    EXPECT_EQ(client.session.receive("-"), framePacket("T05"));  // the client asks again
    EXPECT_EQ(client.session.receive("+"), "");
    EXPECT_EQ(client.session.receive("garbage"), "");
}

TEST(GdbSession, StopsAcknowledgingInNoAckMode) {
    Client client;
    // The packet that switches the mode is itself still acknowledged; the change applies from the
    // next one on.
    EXPECT_EQ(client.session.receive(framePacket("QStartNoAckMode")), "+" + framePacket("OK"));
    EXPECT_EQ(client.session.receive(framePacket("?")), framePacket("T05"));
    // Without acknowledgements there is no way to ask for a resend either, so a bad checksum is
    // dropped in silence, and so is the client's own "-".
    EXPECT_EQ(client.session.receive("$?#00"), "");
    EXPECT_EQ(client.session.receive("-"), "");
}

TEST(GdbSession, RefusesOversizedAndMalformedPacketsAndGoesOn) {
    Client client;
    // The header alone puts this payload over kPacketSize. It is refused with a reply, not
    // dropped, so the client is not left waiting.
    const std::string big = "M1000,1:" + std::string(GdbSession::kPacketSize, '0');
    EXPECT_EQ(packetsIn(client.session.receive(framePacket(big))), std::vector<std::string>{"E02"});
    EXPECT_EQ(client.target.memory[0], 0);
    // In a payload "*" repeats the character before it, and here there is none. The checksum is
    // right (0x2a + 0x20 = 0x4a), so the packet is acknowledged first and only then refused, where
    // a bad checksum would get "-".
    std::string bad = "$* #4a";  // a repeat of nothing, with a good checksum
    EXPECT_EQ(client.session.receive(bad), "+" + framePacket("E01"));
    EXPECT_EQ(client.ask("m1000,1"), "00");
}

TEST(GdbSession, ResumesAndTellsWhyTheTargetStopped) {
    // The target is told only whether to step; the signal number in C, S and vCont does not reach
    // it. In "vCont;s:1;c" the first action that fits the thread wins, so thread 1 steps and the c
    // is left for others.
    const struct {
        std::string request;
        bool step;
    } resumes[] = {
        {"c", false},        {"s", true},           {"C05", false},         {"S0b", true},       {"vCont;c", false},
        {"vCont;s:1", true}, {"vCont;s:1;c", true}, {"vCont;C05:1", false}, {"vCont;S05", true},
    };
    for (const auto& r : resumes) {
        Client client;
        EXPECT_TRUE(client.send(r.request).empty()) << r.request;  // the reply waits for the stop
        EXPECT_TRUE(client.session.running()) << r.request;
        EXPECT_EQ(client.target.resumes, std::vector<bool>{r.step}) << r.request;
    }

    Client at;
    at.send("c300");
    EXPECT_EQ(at.target.registers[kPcRegister], 0x300u);
    // Needed before the next command, since a session that is running does not carry packets out.
    at.session.stopped({StopEvent::Kind::Step});
    at.send("S05;400");
    EXPECT_EQ(at.target.registers[kPcRegister], 0x400u);
}

TEST(GdbSession, StopReplies) {
    using K = StopEvent::Kind;
    // The fields are given by position, so a breakpoint event names a WatchKind only to get to its
    // address. The breakpoint's kind comes from what the client placed: the test sets Z1 at 0x300,
    // which makes that stop hwbreak, while 0x200 is reported as swbreak. Clients that did not
    // announce the feature get a plain T05.
    const struct {
        StopEvent event;
        bool clientSwbreak;
        std::string reply;
    } cases[] = {
        {{K::Halted}, false, "T05"},
        {{K::Step}, false, "T05"},
        {{K::Interrupted}, false, "T02"},
        {{K::Breakpoint, WatchKind::Write, 0x200}, false, "T05"},
        {{K::Breakpoint, WatchKind::Write, 0x200}, true, "T05swbreak:;"},
        {{K::Breakpoint, WatchKind::Write, 0x300}, true, "T05hwbreak:;"},  // placed with Z1
        {{K::Watchpoint, WatchKind::Write, 0x20000000}, false, "T05watch:20000000;"},
        {{K::Watchpoint, WatchKind::Read, 0x20000004}, false, "T05rwatch:20000004;"},
        {{K::Watchpoint, WatchKind::Access, 0x4002503c}, false, "T05awatch:4002503c;"},
        {{K::Fault}, false, "T0b"},
        {{K::Exited, WatchKind::Write, 0, 3}, false, "W03"},
    };
    for (const auto& c : cases) {
        Client client;
        if (c.clientSwbreak) client.ask("qSupported:swbreak+;hwbreak+");
        client.ask("Z1,300,2");
        client.send("c");
        EXPECT_EQ(packetsIn(client.session.stopped(c.event)), std::vector<std::string>{c.reply}) << c.reply;
        EXPECT_FALSE(client.session.running());
        EXPECT_EQ(client.session.ended(), c.event.kind == K::Exited) << c.reply;
        // After an exit the session has ended and would not answer, so the question is put only
        // for the other stops.
        if (c.event.kind != K::Exited) EXPECT_EQ(client.ask("?"), c.reply) << "the last stop, asked again";
    }
}

// These packets get their "+" but no reply, and they are discarded rather than kept for later:
// after the stop, register 1 still has its first value.
TEST(GdbSession, PacketsWhileRunningAreNotCarriedOut) {
    Client client;
    client.send("c");
    EXPECT_EQ(client.session.receive(framePacket("P1=44332211")), "+");
    EXPECT_EQ(client.session.receive(framePacket("qRcmd," + toHex("reset"))), "+");
    EXPECT_EQ(client.target.registers[1], 0x11111112u);
    EXPECT_EQ(client.target.resets, 0);
    EXPECT_EQ(client.target.resumes.size(), 1u);
    EXPECT_EQ(packetsIn(client.session.stopped({StopEvent::Kind::Step})), std::vector<std::string>{"T05"});
    EXPECT_EQ(client.ask("p1"), "12111111");
}

TEST(GdbSession, InterruptByteStopsARunningTarget) {
    Client client;
    // The interrupt is a bare byte outside any packet, so it gets no "+". While running it is
    // passed to the target, and the client hears of it only through the stop reply.
    EXPECT_EQ(client.session.receive("\x03"), "");
    EXPECT_EQ(client.target.interrupts, 0);  // halted already
    client.send("c");
    EXPECT_EQ(client.session.receive("\x03"), "");
    EXPECT_EQ(client.target.interrupts, 1);
    EXPECT_EQ(packetsIn(client.session.stopped({StopEvent::Kind::Interrupted})), std::vector<std::string>{"T02"});
}

TEST(GdbSession, MonitorCommands) {
    const struct {
        const char* command;
        const char* output;  // contained in what the client shows
        int resets;
    } cases[] = {
        {"reset", "reset vector", 1},
        {"reset halt", "reset vector", 1},
        {"time", "1.5 ms", 0},
        {"help", "monitor time", 0},
        {"frobnicate", "unknown monitor command 'frobnicate'", 0},
    };
    for (const auto& c : cases) {
        Client client;
        // Command and output both travel as hex. The output comes in a packet starting with O, and
        // a separate OK ends the command, which makes two replies even for an unknown command.
        const auto replies = client.send("qRcmd," + toHex(c.command));
        ASSERT_EQ(replies.size(), 2u) << c.command;
        ASSERT_EQ(replies[0][0], 'O') << c.command;
        const auto text = fromHex(replies[0].substr(1));
        ASSERT_TRUE(text) << c.command;
        EXPECT_NE(std::string(text->begin(), text->end()).find(c.output), std::string::npos) << c.command;
        EXPECT_EQ(replies[1], "OK");
        EXPECT_EQ(client.target.resets, c.resets) << c.command;
    }
}

TEST(GdbSession, RunRestartsFromReset) {
    Client client;
    // The reply is a stop reply and not OK, as the restarted program is halted and waits for the
    // client to resume it.
    EXPECT_EQ(client.ask("vRun;"), "T05");
    EXPECT_EQ(client.target.resets, 1);
}

TEST(GdbSession, DetachEndsTheSession) {
    Client detaching;
    EXPECT_EQ(detaching.ask("D"), "OK");
    EXPECT_TRUE(detaching.target.detached);
    EXPECT_TRUE(detaching.session.ended());
    // Not even a "+" comes back once the session has ended.
    EXPECT_EQ(detaching.session.receive(framePacket("?")), "");  // nothing more is answered
}

TEST(GdbSession, KillLeavesTheSessionToRunAgain) {
    Client killing;
    killing.send("c");
    // The kill needs a halted target to be carried out. This stop would be reported as T02, so the
    // T05 after the kill shows that the old stop reason is gone.
    killing.session.stopped({StopEvent::Kind::Interrupted});
    EXPECT_TRUE(killing.send("k").empty());
    EXPECT_TRUE(killing.target.killed);
    EXPECT_FALSE(killing.session.ended());
    EXPECT_EQ(killing.ask("?"), "T05");

    // vKill differs from k in that it is answered; both leave the session open for vRun.
    Client vkill;
    EXPECT_EQ(vkill.ask("vKill;1"), "OK");
    EXPECT_TRUE(vkill.target.killed);
    EXPECT_FALSE(vkill.session.ended());
    EXPECT_EQ(vkill.ask("vRun;"), "T05");
}

}  // namespace
}  // namespace sim::debug
