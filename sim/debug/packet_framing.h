#pragma once
// Framing of the GDB remote serial protocol: "$payload#cs" with a two-digit checksum (the sum of
// the payload's bytes modulo 256), '+' and '-' acknowledgements, and the interrupt byte 0x03 sent
// outside any packet. Inside a payload '}' escapes the next byte (XORed with 0x20) and '*'
// repeats the byte before it (count = next byte - 29); the checksum covers the bytes as sent.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sim::debug {

inline constexpr char kInterruptByte = 0x03;

struct Received {
    enum class Kind {
        Packet,       // a whole packet with a good checksum; payload decoded
        Interrupt,    // 0x03 outside a packet
        Ack,          // '+'
        Nack,         // '-': the peer wants the last packet again
        BadChecksum,  // the checksum does not match, or its digits are not hex
        Oversized,    // a good checksum, but the payload is longer than the reader takes
        Malformed,    // a good checksum, but an escape or repeat that decodes to nothing
    };
    Kind kind;
    std::string payload;  // Packet only
};

// Reads the protocol's byte stream one byte at a time. Bytes outside a packet other than '$',
// '+', '-' and 0x03 are line noise and ignored; a '$' inside a packet starts it afresh.
class PacketReader {
public:
    explicit PacketReader(std::size_t maxPayload) : maxPayload_(maxPayload) {}

    std::optional<Received> feed(char byte);

private:
    enum class State { Idle, Payload, Checksum1, Checksum2 };
    std::optional<Received> finish();

    std::size_t maxPayload_;
    State state_ = State::Idle;
    std::string raw_;  // the payload as sent, up to maxPayload_ bytes
    bool oversized_ = false;
    unsigned sum_ = 0;
    int checksumHigh_ = 0;
};

// The payload as a packet ready to send: '$', '#', '}' and '*' escaped, checksum appended.
std::string framePacket(std::string_view payload);

// Escapes and repeats resolved; nullopt for an escape at the end, a repeat with nothing before
// it, a count byte outside the range the protocol allows, or a result longer than maxPayload.
std::optional<std::string> decodePayload(std::string_view raw, std::size_t maxPayload);

}  // namespace sim::debug
