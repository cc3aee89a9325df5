#pragma once
// One client's conversation in GDB's remote serial protocol, from the bytes it sends to the
// bytes to send back, over a DebugTarget. It answers the packets GDB needs for an all-stop
// session on a single-threaded bare-metal target: registers, memory, breakpoints and
// watchpoints, continue and step (also through vCont), the interrupt byte, monitor commands,
// detach and kill. A packet it does not know gets the empty reply, as the protocol asks; a
// packet it cannot carry out gets an error reply "Enn".
#include <set>
#include <string>
#include <string_view>

#include "sim/debug/debug_target.h"
#include "sim/debug/packet_framing.h"

namespace sim::debug {

class GdbSession {
public:
    // The longest payload taken, announced in qSupported.
    static constexpr std::size_t kPacketSize = 4096;

    explicit GdbSession(DebugTarget& target);

    // Bytes from the client; returns the bytes to send back (acknowledgements and replies).
    std::string receive(std::string_view bytes);
    // The target stopped after resume(): the stop reply to send.
    std::string stopped(const StopEvent& event);

    bool running() const { return running_; }
    // Detached, or the program exited: the connection is over.
    bool ended() const { return ended_; }

private:
    void onPacket(std::string_view packet);
    void reply(std::string_view payload);
    std::string stopReply(const StopEvent& event) const;

    void querySupported(std::string_view features);
    void readFeatures(std::string_view annex);
    void monitor(std::string_view hexCommand);
    void readRegisters();
    void writeRegisters(std::string_view hex);
    void readRegister(std::string_view args);
    void writeRegister(std::string_view args);
    void readMemory(std::string_view args);
    void writeMemory(std::string_view args, bool binary);
    void point(std::string_view args, bool insert);
    void resume(std::string_view address, bool step);
    void resumeWithSignal(std::string_view args, bool step);
    void vCont(std::string_view actions);

    DebugTarget& target_;
    PacketReader reader_{kPacketSize};
    std::string out_;
    std::string lastSent_;  // for a retransmission the client asks for with '-'
    bool noAck_ = false;
    bool running_ = false;
    bool ended_ = false;
    bool clientSwbreak_ = false;  // the client reads "swbreak:" and "hwbreak:" in stop replies
    bool clientHwbreak_ = false;
    std::set<std::uint32_t> hardwareBreakpoints_;  // placed with Z1: a stop there is a hwbreak
    StopEvent last_{};
};

}  // namespace sim::debug
