#pragma once
// An SSI model on nets of its own, with every edge of its lines recorded, and a target for the
// bus that answers with a word of its own: what the tests of the block look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/regs/ssi.h"
#include "sim/peripherals/ssi/ssi.h"
#include "sim/time/clock.h"
#include "sim/wires/net.h"
#include "sim/wires/spi_bus.h"

namespace sim::test {

// One signal's connection to a net, as the board makes it: the block's drive is its party's, and
// it sees the net's level.
inline Subscription connectSignal(SignalPins& signal, Net& net, const std::string& who) {
    const Net::Party party = net.attach(who);
    signal.connect([&net, party](Drive drive) { net.set(party, drive); }, [&net] { return net.high(); });
    return net.changed.subscribe([&signal](const Net::Change&) { signal.inputMayHaveChanged(); });
}

struct Edge {
    Cycles at;  // the system clock cycle it came at
    char line;  // 'C' clock, 'F' frame, 'T' transmit (MOSI), 'R' receive (MISO)
    Level level;
    bool operator==(const Edge&) const = default;
};

inline void PrintTo(const Edge& e, std::ostream* os) { *os << e.at << ":" << e.line << "=" << levelName(e.level); }

// The master's four lines.
struct SsiLines {
    explicit SsiLines(Clock& clock)
        : sck(clock, "SSInClk"), fss(clock, "SSInFss"), mosi(clock, "MOSI"), miso(clock, "MISO") {
        for (auto [net, name] : {std::pair{&sck, 'C'}, {&fss, 'F'}, {&mosi, 'T'}, {&miso, 'R'}})
            watches.push_back(net->changed.subscribe([this, &clock, name](const Net::Change& c) {
                edges.push_back({clock.cycleAt(c.at), name, c.level});
            }));
    }
    std::vector<Edge> only(char line) const {
        std::vector<Edge> picked;
        for (const Edge& e : edges)
            if (e.line == line) picked.push_back(e);
        return picked;
    }

    Net sck, fss, mosi, miso;
    std::vector<Edge> edges;
    std::vector<Subscription> watches;
};

// An SSI as master of `lines`: clock, frame and transmit drive them, receive reads MISO.
struct MasterOnLines {
    MasterOnLines(Ssi& ssi, SsiLines& lines) {
        links.push_back(connectSignal(ssi.clockPin, lines.sck, "SSInClk"));
        links.push_back(connectSignal(ssi.framePin, lines.fss, "SSInFss"));
        links.push_back(connectSignal(ssi.transmitPin, lines.mosi, "SSInTx"));
        links.push_back(connectSignal(ssi.receivePin, lines.miso, "SSInRx"));
    }
    std::vector<Subscription> links;
};

// An SSI as slave on `lines`: it reads the clock, the frame and MOSI, and drives MISO.
struct SlaveOnLines {
    SlaveOnLines(Ssi& ssi, SsiLines& lines) {
        links.push_back(connectSignal(ssi.clockPin, lines.sck, "slave SSInClk"));
        links.push_back(connectSignal(ssi.framePin, lines.fss, "slave SSInFss"));
        links.push_back(connectSignal(ssi.receivePin, lines.mosi, "slave SSInRx"));
        links.push_back(connectSignal(ssi.transmitPin, lines.miso, "slave SSInTx"));
    }
    std::vector<Subscription> links;
};

// A target on the bus that records the bits it samples and answers with `reply`'s bits, most
// significant first, on MISO.
class ReplyingTarget : public SpiTarget {
public:
    ReplyingTarget(SpiBus& bus, SpiEdge sampling, Net& select, Net& miso, std::uint32_t reply, unsigned bits)
        : bus_(bus), miso_(miso), party_(miso.attach("target")), reply_(reply), bits_(bits) {
        bus_.attach(*this, sampling, &select);
    }
    ~ReplyingTarget() override { bus_.detach(*this); }

    void selected() override {
        sent_ = 0;
        present();
    }
    void deselected() override { miso_.set(party_, Drive::None); }
    void sampled(bool bit) override { received.push_back(bit); }
    void shifted() override {
        ++sent_;
        present();
    }

    // The bits received, grouped into words of `bits`.
    std::vector<std::uint32_t> words(unsigned bits) const {
        std::vector<std::uint32_t> out;
        for (std::size_t n = 0; n + bits <= received.size(); n += bits) {
            std::uint32_t word = 0;
            for (unsigned b = 0; b < bits; ++b) word = word << 1 | received[n + b];
            out.push_back(word);
        }
        return out;
    }

    std::vector<bool> received;

private:
    void present() {
        const unsigned bit = bits_ - 1 - sent_ % bits_;
        miso_.set(party_, (reply_ >> bit) & 1 ? Drive::High : Drive::Low);
    }

    SpiBus& bus_;
    Net& miso_;
    Net::Party party_;
    std::uint32_t reply_;
    unsigned bits_;
    unsigned sent_ = 0;
};

// CR0 for a Freescale SPI mode (0-3), a word size and SCR.
constexpr std::uint32_t freescaleMode(unsigned mode, unsigned bits, std::uint32_t scr = 0) {
    return (scr << SSICR0_SCR_SHIFT) | ((mode & 2) ? SSICR0_SPO : 0) | ((mode & 1) ? SSICR0_SPH : 0) | SSICR0_FRF_MOTO |
           (bits - 1);
}
constexpr std::uint32_t tiFrames(unsigned bits, std::uint32_t scr = 0) {
    return (scr << SSICR0_SCR_SHIFT) | SSICR0_FRF_TI | (bits - 1);
}

}  // namespace sim::test
