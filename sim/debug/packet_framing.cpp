/*
 * Takes packets out of a byte stream and wraps payloads for sending. feed collects the raw payload
 * and its sum, then compares the two checksum digits; only after a match does finish resolve
 * escapes and repeats through decodePayload. framePacket goes the other way: it escapes special
 * bytes but writes no repeats.
 */
#include "sim/debug/packet_framing.h"

#include <cstdio>

#include "sim/debug/hex.h"

namespace sim::debug {

namespace {

constexpr char kEscape = '}';
constexpr char kRepeat = '*';
constexpr unsigned char kEscapeXor = 0x20;
// A repeat count byte n stands for n - 29 further copies; '#' and '$' are never used as counts,
// so the counts go from 3 ('\x20') to 97 ('~').
constexpr int kRepeatBias = 29;
constexpr unsigned char kFirstCount = ' ';
constexpr unsigned char kLastCount = '~';

}  // namespace

// Gives a result only when the byte completes something; nullopt means that the byte was taken or
// ignored and more are needed.
std::optional<Received> PacketReader::feed(char byte) {
    switch (state_) {
    case State::Idle:
        switch (byte) {
        case '$':
            state_ = State::Payload;
            raw_.clear();
            oversized_ = false;
            sum_ = 0;
            return std::nullopt;
        case '+': return Received{Received::Kind::Ack, {}};
        case '-': return Received{Received::Kind::Nack, {}};
        case kInterruptByte: return Received{Received::Kind::Interrupt, {}};
        default: return std::nullopt;
        }
    case State::Payload:
        if (byte == '#') {
            state_ = State::Checksum1;
        } else if (byte == '$') {
            raw_.clear();
            oversized_ = false;
            sum_ = 0;
        } else {
            // The sum goes on past the size limit, so an oversized packet is still checked to its
            // end. The cast keeps bytes above 0x7F from being added as negative numbers.
            sum_ += static_cast<unsigned char>(byte);
            if (raw_.size() < maxPayload_)
                raw_.push_back(byte);
            else
                oversized_ = true;
        }
        return std::nullopt;
    case State::Checksum1:
        // A bad digit is held as -1 until the second one has arrived, so that both are consumed
        // before the reader goes idle.
        checksumHigh_ = hexDigitValue(byte);
        state_ = State::Checksum2;
        return std::nullopt;
    case State::Checksum2: {
        state_ = State::Idle;
        const int low = hexDigitValue(byte);
        // For "OK" the sum is 0x4F + 0x4B = 0x9A, matched by the digits '9' and 'a'.
        if (checksumHigh_ < 0 || low < 0 || static_cast<unsigned>(checksumHigh_ << 4 | low) != (sum_ & 0xFF))
            return Received{Received::Kind::BadChecksum, {}};
        return finish();
    }
    }
    return std::nullopt;
}

std::optional<Received> PacketReader::finish() {
    if (oversized_) return Received{Received::Kind::Oversized, {}};
    std::optional<std::string> payload = decodePayload(raw_, maxPayload_);
    if (!payload) return Received{Received::Kind::Malformed, {}};
    return Received{Received::Kind::Packet, std::move(*payload)};
}

std::optional<std::string> decodePayload(std::string_view raw, std::size_t maxPayload) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == kEscape) {
            if (++i == raw.size()) return std::nullopt;
            // '}' followed by 0x03 gives 0x23, which is '#'.
            out.push_back(static_cast<char>(raw[i] ^ kEscapeXor));
        } else if (c == kRepeat) {
            if (out.empty() || ++i == raw.size()) return std::nullopt;
            const auto count = static_cast<unsigned char>(raw[i]);
            if (count < kFirstCount || count > kLastCount) return std::nullopt;
            // The byte copied is the last decoded one, so an escaped byte can be repeated too. In
            // "0* " the space is 32, and 32 - 29 adds 3 copies: "0000".
            out.append(static_cast<std::size_t>(count - kRepeatBias), out.back());
        } else {
            out.push_back(c);
        }
        // Checking on each turn limits the overshoot to one repeat, at most 97 bytes.
        if (out.size() > maxPayload) return std::nullopt;
    }
    return out;
}

std::string framePacket(std::string_view payload) {
    std::string packet = "$";
    unsigned sum = 0;
    const auto put = [&](char c) {
        packet.push_back(c);
        // The sum covers the escaped form: '#' goes out as 7d 03 and adds 0x80.
        sum += static_cast<unsigned char>(c);
    };
    for (const char c : payload) {
        if (c == '$' || c == '#' || c == kEscape || c == kRepeat) {
            put(kEscape);
            put(static_cast<char>(c ^ kEscapeXor));
        } else {
            put(c);
        }
    }
    // Room for '#', two digits and the terminating null.
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, "#%02x", sum & 0xFF);
    return packet + checksum;
}

}  // namespace sim::debug
