// The remote protocol's framing: checksums, acknowledgements, escapes, repeats, size limits.
#include "sim/debug/packet_framing.h"

#include <gtest/gtest.h>

namespace sim::debug {
namespace {

using Kind = Received::Kind;

// "$raw#cs" with the checksum the protocol defines: the sum of the bytes as sent, modulo 256.
std::string frame(std::string_view raw) {
    unsigned sum = 0;
    for (const char c : raw) sum += static_cast<unsigned char>(c);
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, "#%02x", sum & 0xFF);
    return "$" + std::string(raw) + checksum;
}

std::vector<Received> readAll(std::string_view bytes, std::size_t maxPayload = 64) {
    PacketReader reader(maxPayload);
    std::vector<Received> received;
    for (const char c : bytes)
        if (auto r = reader.feed(c)) received.push_back(std::move(*r));
    return received;
}

TEST(PacketReader, ReadsWhatTheStreamHolds) {
    const struct {
        std::string bytes;
        Kind kind;
        std::string payload;
    } cases[] = {
        {"$g#67", Kind::Packet, "g"},
        {"$OK#9A", Kind::Packet, "OK"},  // checksum digits in either case
        {frame("m20000000,4"), Kind::Packet, "m20000000,4"},
        {frame("0* "), Kind::Packet, "0000"},                 // '0' and three more
        {frame("ab*!"), Kind::Packet, "abbbbb"},              // '!' - 29 = 4 more
        {frame("}]"), Kind::Packet, "}"},                     // escaped '}'
        {frame("X0,2:}\x03}\x04"), Kind::Packet, "X0,2:#$"},  // escaped '#' and '$'
        {frame(""), Kind::Packet, ""},
        {"noise$g#67", Kind::Packet, "g"},  // bytes outside a packet are ignored
        {"$abc$g#67", Kind::Packet, "g"},   // a '$' inside a packet starts it afresh
        {"\x03", Kind::Interrupt, ""},
        {"+", Kind::Ack, ""},
        {"-", Kind::Nack, ""},
        {"$g#00", Kind::BadChecksum, ""},
        {"$g#6x", Kind::BadChecksum, ""},
        {"$g#zz", Kind::BadChecksum, ""},
        {frame("* "), Kind::Malformed, ""},      // a repeat with nothing before it
        {frame("ab}"), Kind::Malformed, ""},     // an escape at the end
        {frame("a*\x7f"), Kind::Malformed, ""},  // a count past '~'
        {frame("a*\x1f"), Kind::Malformed, ""},  // a count below ' '
    };
    for (const auto& c : cases) {
        const auto received = readAll(c.bytes);
        ASSERT_EQ(received.size(), 1u) << c.bytes;
        EXPECT_EQ(received[0].kind, c.kind) << c.bytes;
        EXPECT_EQ(received[0].payload, c.payload) << c.bytes;
    }
}

TEST(PacketReader, TakesPacketsUpToItsLimit) {
    EXPECT_EQ(readAll(frame("abcd"), 4).at(0).kind, Kind::Packet);
    EXPECT_EQ(readAll(frame("abcde"), 4).at(0).kind, Kind::Oversized);
    // Repeats count after decoding: four bytes sent, six meant.
    EXPECT_EQ(readAll(frame("ab*!"), 5).at(0).kind, Kind::Malformed);
    // An oversized packet with a wrong checksum is a transmission error first.
    EXPECT_EQ(readAll("$abcdef#00", 4).at(0).kind, Kind::BadChecksum);
}

TEST(PacketReader, GoesOnAfterEveryKindOfBadPacket) {
    const auto received = readAll("$g#00" + frame("abcdefgh") + frame("* ") + "$g#67" + "+\x03", 4);
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0].kind, Kind::BadChecksum);
    EXPECT_EQ(received[1].kind, Kind::Oversized);
    EXPECT_EQ(received[2].kind, Kind::Malformed);
    EXPECT_EQ(received[3].kind, Kind::Packet);
    EXPECT_EQ(received[3].payload, "g");
    EXPECT_EQ(received[4].kind, Kind::Ack);
    EXPECT_EQ(received[5].kind, Kind::Interrupt);
}

TEST(FramePacket, EscapesTheProtocolsOwnBytes) {
    EXPECT_EQ(framePacket("OK"), "$OK#9a");
    EXPECT_EQ(framePacket(""), "$#00");
    EXPECT_EQ(framePacket("a#b"), frame("a}\x03"
                                        "b"));
    EXPECT_EQ(framePacket("$}*"), frame("}\x04}]}\x0a"));
    // Whatever it frames reads back as it was.
    for (const std::string& payload :
         {std::string("<reg name=\"r0\"/>"), std::string("#$}*"), std::string("\0\x03\xff", 3)}) {
        const auto received = readAll(framePacket(payload), 256);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].kind, Kind::Packet);
        EXPECT_EQ(received[0].payload, payload);
    }
}

}  // namespace
}  // namespace sim::debug
