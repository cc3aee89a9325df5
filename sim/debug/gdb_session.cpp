/*
 * Turns the bytes of a GDB client into calls on a DebugTarget, and the target's stops into reply
 * packets; it does no socket work itself. Bytes enter through receive(), whose packet reader
 * yields whole packets, and onPacket() picks the handler, which answers with reply(). Replies
 * gather in out_, and receive() or stopped() hands them to the caller to send. Resuming sets
 * running_ and sends nothing: the answer is the stop reply that stopped() builds once the target
 * has halted. Until then whole packets are acknowledged but not acted on. Once ended_ is set, by a
 * detach or the program's exit, further input is ignored.
 */
#include "sim/debug/gdb_session.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "sim/debug/hex.h"
#include "sim/debug/target_description.h"

namespace sim::debug {

namespace {

// Error replies; GDB shows the number only, so each names one kind of failure.
constexpr std::string_view kMalformed = "E01";    // arguments that do not parse
constexpr std::string_view kTooLong = "E02";      // a packet longer than kPacketSize
constexpr std::string_view kNoAccess = "E0e";     // memory that cannot be read or written
constexpr std::string_view kNotPossible = "E16";  // no such register, or a point the target cannot place

// One past the highest 32-bit address, which needs 64 bits to hold. point() subtracts a
// watchpoint's start from it to get the room left: from 0xfffffffc there are 4 bytes, so a length
// of 4 passes and 5 is refused.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// Signal numbers as the remote protocol counts them, whatever the host's own are. Stop replies
// carry them as two hex digits, so 11 goes out as "T0b".
constexpr int kSigInt = 2;
constexpr int kSigTrap = 5;
constexpr int kSigSegv = 11;

constexpr std::string_view kMonitorHelp =
    "monitor reset  reset the chip; the core waits at the reset vector\n"
    "monitor time   simulated time and instructions executed since reset\n"
    "monitor help   this text\n";

// "a,b" into its two hexadecimal numbers.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parsePair(std::string_view text) {
    // "20000000,4" gives 0x20000000 and 4. Both stay 64 bits wide, so callers must check the range
    // themselves before narrowing to an address.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto first = parseHexNumber(text.substr(0, comma));
    const auto second = parseHexNumber(text.substr(comma + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

// A number above 32 bits is refused, not cut down, since a truncated one would name a different
// address.
std::optional<std::uint32_t> parseAddress(std::string_view text) {
    const auto value = parseHexNumber(text);
    if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Two digits and the terminator fill the buffer exactly; the mask keeps it so for any int. A
// status of 256 therefore reads "00" and -1 reads "ff".
std::string hexByte(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// Drops spaces at both ends and newlines at the back, so that a command typed with stray blanks
// still compares equal in monitor().
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

}  // namespace

GdbSession::GdbSession(DebugTarget& target) : target_(target) {}

// One call may carry part of a packet or several: the reader keeps a partial one for the next
// call, and the replies to all that completed come back together.
std::string GdbSession::receive(std::string_view bytes) {
    for (const char byte : bytes) {
        const std::optional<Received> r = reader_.feed(byte);
        // Bytes after the end are still fed to the reader, but what they complete is dropped.
        if (!r || ended_) continue;
        switch (r->kind) {
        case Received::Kind::Packet:
            // The acknowledgement goes into out_ before the packet is handled, so that it precedes
            // the reply.
            if (!noAck_) out_ += '+';
            // In all-stop mode the client waits for the stop reply: a packet meanwhile is not
            // answered, and nothing touches a target that is running.
            if (!running_) onPacket(r->payload);
            break;
        case Received::Kind::Interrupt:
            // An interrupt while halted is dropped: no resume is outstanding, so the client
            // expects no stop reply.
            if (running_) target_.interrupt();
            break;
        case Received::Kind::Ack: break;
        case Received::Kind::Nack:
            // The client received the last packet damaged. lastSent_ keeps it framed, so the same
            // bytes go again without running the command twice.
            if (!noAck_) out_ += lastSent_;
            break;
        case Received::Kind::BadChecksum:
            // Asks the client to send the packet again; nothing has been carried out yet.
            if (!noAck_) out_ += '-';
            break;
        case Received::Kind::Oversized:
            if (!noAck_) out_ += '+';
            reply(kTooLong);
            break;
        case Received::Kind::Malformed:
            if (!noAck_) out_ += '+';
            reply(kMalformed);
            break;
        }
    }
    // Hands over the gathered bytes and leaves out_ empty, so that nothing is sent twice.
    return std::exchange(out_, {});
}

// To be called when a resumed target has halted. Clearing running_ lets packets be handled again,
// and last_ is kept so that a later '?' gets the same answer.
std::string GdbSession::stopped(const StopEvent& event) {
    running_ = false;
    last_ = event;
    reply(stopReply(event));
    if (event.kind == StopEvent::Kind::Exited) ended_ = true;
    return std::exchange(out_, {});
}

void GdbSession::reply(std::string_view payload) {
    lastSent_ = framePacket(payload);
    out_ += lastSent_;
}

std::string GdbSession::stopReply(const StopEvent& event) const {
    switch (event.kind) {
    case StopEvent::Kind::Halted:
    case StopEvent::Kind::Step: return "T" + hexByte(kSigTrap);
    case StopEvent::Kind::Interrupted: return "T" + hexByte(kSigInt);
    // The reason is named only to a client that announced it in qSupported; others get the bare
    // "T05". Whether it was a hardware breakpoint comes from the set that point() maintains, as
    // the event carries only the address.
    case StopEvent::Kind::Breakpoint: {
        const bool hardware = hardwareBreakpoints_.contains(event.address);
        std::string text = "T" + hexByte(kSigTrap);
        if (hardware && clientHwbreak_) text += "hwbreak:;";
        if (!hardware && clientSwbreak_) text += "swbreak:;";
        return text;
    }
    case StopEvent::Kind::Watchpoint: {
        const char* name = event.watch == WatchKind::Write  ? "watch"
                           : event.watch == WatchKind::Read ? "rwatch"
                                                            : "awatch";
        char text[40];
        // A write caught at 0x20000010 gives "T05watch:20000010;".
        std::snprintf(text, sizeof text, "T%02x%s:%x;", kSigTrap, name, event.address);
        return text;
    }
    case StopEvent::Kind::Fault: return "T" + hexByte(kSigSegv);
    case StopEvent::Kind::Exited: return "W" + hexByte(event.status);
    }
    // Reached only by a value outside the enum.
    return "T" + hexByte(kSigTrap);
}

void GdbSession::onPacket(std::string_view packet) {
    // Must come first: the front() and substr(1) below need at least one character. An empty reply
    // is the protocol's way of saying "not supported".
    if (packet.empty()) return reply("");
    const std::string_view args = packet.substr(1);
    switch (packet.front()) {
    case '?': return reply(stopReply(last_));
    case 'g': return readRegisters();
    case 'G': return writeRegisters(args);
    case 'p': return readRegister(args);
    case 'P': return writeRegister(args);
    case 'm': return readMemory(args);
    case 'M': return writeMemory(args, false);
    case 'X': return writeMemory(args, true);
    case 'Z': return point(args, true);
    case 'z': return point(args, false);
    case 'c': return resume(args, false);
    case 's': return resume(args, true);
    case 'C': return resumeWithSignal(args, false);
    case 'S': return resumeWithSignal(args, true);
    case 'H':
    case 'T':
    case '!': return reply("OK");  // one thread, always alive; extended mode changes nothing here
    case 'D':
        target_.detach();
        // The reply is queued before the session ends; the server sends what receive() returns and
        // then, seeing ended(), drops the client.
        reply("OK");
        ended_ = true;
        return;
    case 'k':
        // 'k' has no reply in the protocol, unlike vKill below. Resetting last_ keeps a later '?'
        // from reporting a stop from before the reset.
        target_.kill();
        last_ = {StopEvent::Kind::Halted};
        return;
    default: break;
    }
    // Packets with longer names, which the switch on the first letter let through. The fixed
    // offsets here are the lengths of the prefixes just matched, such as 20 for
    // "qXfer:features:read:", and must change with them.
    if (packet.starts_with("qSupported")) return querySupported(packet.substr(std::string_view("qSupported").size()));
    if (packet.starts_with("qXfer:features:read:")) return readFeatures(packet.substr(20));
    if (packet.starts_with("qRcmd,")) return monitor(packet.substr(6));
    // "1" says that the server attached to something already there, so GDB detaches when it quits
    // instead of killing it.
    if (packet == "qAttached" || packet.starts_with("qAttached:")) return reply("1");
    // The one thread has the id 1: "m1" lists it, and "l" to the follow-up query ends the list.
    if (packet == "qC") return reply("QC1");
    if (packet == "qfThreadInfo") return reply("m1");
    if (packet == "qsThreadInfo") return reply("l");
    if (packet.starts_with("qSymbol:")) return reply("OK");
    if (packet == "QStartNoAckMode") {
        // This exchange is still acknowledged: receive() has already queued the '+'. From the next
        // packet on, neither side's acknowledgements count.
        reply("OK");
        noAck_ = true;
        return;
    }
    if (packet == "vCont?") return reply("vCont;c;C;s;S");
    if (packet.starts_with("vCont;")) return vCont(packet.substr(6));
    if (packet.starts_with("vKill")) {
        target_.kill();
        last_ = {StopEvent::Kind::Halted};
        return reply("OK");
    }
    if (packet.starts_with("vRun")) {
        // Any program name or arguments are ignored: running means a reset, and the client gets a
        // stop reply because the core stays halted afterwards.
        target_.reset();
        last_ = {StopEvent::Kind::Halted};
        return reply(stopReply(last_));
    }
    reply("");  // not supported
}

void GdbSession::querySupported(std::string_view features) {
    clientSwbreak_ = features.find("swbreak+") != std::string_view::npos;
    clientHwbreak_ = features.find("hwbreak+") != std::string_view::npos;
    char text[128];
    std::snprintf(text, sizeof text,
                  "PacketSize=%zx;qXfer:features:read+;QStartNoAckMode+;vContSupported+;swbreak+;hwbreak+",
                  kPacketSize);
    reply(text);
}

void GdbSession::readFeatures(std::string_view args) {
    // target.xml:OFFSET,LENGTH
    const std::size_t colon = args.find(':');
    if (colon == std::string_view::npos) return reply(kMalformed);
    if (args.substr(0, colon) != "target.xml") return reply(kNotPossible);
    const auto range = parsePair(args.substr(colon + 1));
    if (!range) return reply(kMalformed);
    const std::string_view xml = targetDescription();
    // Clamped because substr() throws for a start beyond the end. An offset at or past the end
    // yields a bare "l", the sign that nothing follows; "m" tells the client to ask again further
    // on.
    const std::size_t offset = std::min<std::uint64_t>(range->first, xml.size());
    // Room for the reply's first byte and for escapes in the longest piece.
    const std::size_t length = std::min<std::uint64_t>(range->second, kPacketSize / 2);
    const std::string_view piece = xml.substr(offset, length);
    reply((offset + piece.size() >= xml.size() ? "l" : "m") + std::string(piece));
}

void GdbSession::monitor(std::string_view hexCommand) {
    const auto bytes = fromHex(hexCommand);
    if (!bytes) return reply(kMalformed);
    const std::string_view command =
        trimmed(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::string output;
    // Built-in commands are compared first, so a target's command of the same name is not reached.
    // An empty command shows the help.
    if (command == "reset" || command == "reset halt") {
        target_.reset();
        last_ = {StopEvent::Kind::Halted};
        output = "the chip is reset; the core waits at the reset vector\n";
    } else if (command == "time") {
        output = target_.timeReport() + "\n";
    } else if (command == "help" || command.empty()) {
        output = std::string(kMonitorHelp) + target_.monitorHelp();
    } else if (auto told = target_.monitorCommand(command)) {
        output = std::move(*told);
    } else {
        output = "unknown monitor command '" + std::string(command) + "'\n" + std::string(kMonitorHelp) +
                 target_.monitorHelp();
    }
    // Console text travels as 'O' and hex digits; the "OK" after it ends the command.
    reply("O" + toHex(output));
    reply("OK");
}

void GdbSession::readRegisters() {
    std::string text;
    for (unsigned n = 0; n < kRegisters.size(); ++n) {
        const auto value = target_.readRegister(n);
        // A register the target cannot give is sent as 'x' digits, "xxxxxxxx" for four bytes, so
        // that those after it keep their places.
        text += value ? littleEndianHex(*value, kRegisters[n].bytes) : std::string(2 * kRegisters[n].bytes, 'x');
    }
    reply(text);
}

void GdbSession::writeRegisters(std::string_view hex) {
    std::size_t at = 0;
    // All values are parsed before the first is written, so a malformed packet changes no
    // register.
    std::vector<std::uint64_t> values;
    for (const RegisterInfo& r : kRegisters) {
        // The clamp keeps substr() from throwing when the packet is too short.
        const auto value = parseLittleEndianHex(hex.substr(std::min(at, hex.size()), 2 * r.bytes), r.bytes);
        if (!value) return reply(kMalformed);
        values.push_back(*value);
        at += 2 * r.bytes;
    }
    if (at != hex.size()) return reply(kMalformed);
    for (unsigned n = 0; n < values.size(); ++n)
        if (!target_.writeRegister(n, values[n])) return reply(kNotPossible);
    reply("OK");
}

void GdbSession::readRegister(std::string_view args) {
    const auto number = parseHexNumber(args);
    if (!number) return reply(kMalformed);
    // Checked at full width before the cast: 0x100000000 would otherwise become register 0.
    if (*number >= kRegisters.size()) return reply(kNotPossible);
    const auto value = target_.readRegister(static_cast<unsigned>(*number));
    if (!value) return reply(kNotPossible);
    reply(littleEndianHex(*value, kRegisters[*number].bytes));
}

void GdbSession::writeRegister(std::string_view args) {
    const std::size_t equals = args.find('=');
    if (equals == std::string_view::npos) return reply(kMalformed);
    const auto number = parseHexNumber(args.substr(0, equals));
    if (!number) return reply(kMalformed);
    if (*number >= kRegisters.size()) return reply(kNotPossible);
    const auto value = parseLittleEndianHex(args.substr(equals + 1), kRegisters[*number].bytes);
    if (!value) return reply(kMalformed);
    reply(target_.writeRegister(static_cast<unsigned>(*number), *value) ? "OK" : kNotPossible);
}

void GdbSession::readMemory(std::string_view args) {
    const auto range = parsePair(args);
    if (!range || range->first > 0xFFFFFFFFu) return reply(kMalformed);
    // The reply carries two digits a byte.
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(range->second, kPacketSize / 2));
    const std::size_t read = target_.readMemory(static_cast<std::uint32_t>(range->first), bytes);
    // A partial read is a valid answer: if 2 of 4 bytes were readable, the client gets four
    // digits. Only a read that gets nothing at all is an error.
    if (read == 0 && !bytes.empty()) return reply(kNoAccess);
    reply(toHex(std::span(bytes).first(read)));
}

void GdbSession::writeMemory(std::string_view args, bool binary) {
    // The first colon ends the header, so later ones in binary data belong to the data.
    const std::size_t colon = args.find(':');
    if (colon == std::string_view::npos) return reply(kMalformed);
    const auto range = parsePair(args.substr(0, colon));
    if (!range || range->first > 0xFFFFFFFFu) return reply(kMalformed);
    const std::string_view data = args.substr(colon + 1);
    std::vector<std::uint8_t> bytes;
    if (binary) {
        bytes.assign(data.begin(), data.end());
    } else {
        auto decoded = fromHex(data);
        if (!decoded) return reply(kMalformed);
        bytes = std::move(*decoded);
    }
    // The stated length must match the data, or nothing is written: "20000000,2:0aff" passes, and
    // with a length of 3 it is refused.
    if (bytes.size() != range->second) return reply(kMalformed);
    const std::size_t written = target_.writeMemory(static_cast<std::uint32_t>(range->first), bytes);
    // Bytes before the one that failed may already have been written when the error goes out.
    reply(written == bytes.size() ? "OK" : kNoAccess);
}

void GdbSession::point(std::string_view args, bool insert) {
    // TYPE,ADDR,KIND (conditions after a ';' are not offered, so never sent)
    if (args.size() < 2 || args[1] != ',') return reply(kMalformed);
    const char type = args[0];
    // The search counts from the start of args, the piece from its third character, hence the 2
    // taken off: "0,8000100,2;..." leaves "8000100,2".
    const auto where = parsePair(
        args.substr(2, args.find(';') == std::string_view::npos ? std::string_view::npos : args.find(';') - 2));
    if (!where || where->first > 0xFFFFFFFFu) return reply(kMalformed);
    const auto address = static_cast<std::uint32_t>(where->first);
    bool done = false;
    switch (type) {
    case '0':
    case '1':
        // Software and hardware breakpoints are the same to the target. Only type '1' is noted,
        // and only once the target has agreed, for stopReply() to tell them apart.
        done = target_.setBreakpoint(address, insert);
        if (done && type == '1') {
            if (insert)
                hardwareBreakpoints_.insert(address);
            else
                hardwareBreakpoints_.erase(address);
        }
        break;
    case '2':
    case '3':
    case '4': {
        const WatchKind kind = type == '2' ? WatchKind::Write : type == '3' ? WatchKind::Read : WatchKind::Access;
        // A range must end by the top of the address space: one that wraps could never be hit.
        if (where->second == 0 || where->second > kAddressSpace - where->first) return reply(kNotPossible);
        done = target_.setWatchpoint(kind, address, static_cast<std::uint32_t>(where->second), insert);
        break;
    }
    default: return reply("");  // a kind of point this target does not offer
    }
    reply(done ? "OK" : kNotPossible);
}

// With an address the core continues from there, so the pc is written before it runs. A bad
// address is answered at once and leaves the core halted.
void GdbSession::resume(std::string_view address, bool step) {
    if (!address.empty()) {
        const auto pc = parseAddress(address);
        if (!pc) return reply(kMalformed);
        target_.writeRegister(kPcRegister, *pc);
    }
    running_ = true;
    target_.resume(step);
}

void GdbSession::resumeWithSignal(std::string_view args, bool step) {
    // SIG[;ADDR]: there is no program to hand a signal to, so it goes unused.
    const std::size_t semicolon = args.find(';');
    // The signal must still parse, though it is then dropped: "05;8000100" resumes at 0x8000100,
    // "05" where the core stands.
    if (!parseHexNumber(args.substr(0, semicolon))) return reply(kMalformed);
    resume(semicolon == std::string_view::npos ? std::string_view{} : args.substr(semicolon + 1), step);
}

void GdbSession::vCont(std::string_view actions) {
    // ACTION[:THREAD] separated by ';'; with one thread, a step anywhere in it is a step.
    if (actions.empty()) return reply(kMalformed);
    bool step = false;
    while (!actions.empty()) {
        const std::size_t end = std::min(actions.find(';'), actions.size());
        std::string_view action = actions.substr(0, end);
        // Cuts off the thread: "s:1;c" is read as "s" and then "c", and resumes with a step. The
        // three-character forms carry a signal, as in "S05", which goes unused.
        action = action.substr(0, action.find(':'));
        if (action == "s" || (action.size() == 3 && action[0] == 'S'))
            step = true;
        else if (!(action == "c" || (action.size() == 3 && action[0] == 'C')))
            return reply(kMalformed);
        // Skips the ';' too, but not past the end, where the last action has none.
        actions.remove_prefix(std::min(end + 1, actions.size()));
    }
    // Reached only when the whole list has parsed, so a bad action anywhere leaves the core
    // halted.
    running_ = true;
    target_.resume(step);
}

}  // namespace sim::debug
