#pragma once
// An SPI bus of the board at bit level: the master's clock and data lines (SCK and MOSI) as nets,
// and the targets on them, each behind a chip select of its own or always selected. A target
// sees what it would see on the lines: its selection and its end, the data line's level at each
// clock edge it samples on, and each edge it shifts its next bit out on. The first bit of a
// selection goes out as the target is selected, so a shifting edge that comes before the first
// sampling edge (SPI modes 1 and 3 start with one) is not passed on: one rule serves targets of
// every clock mode. A target drives its own data-out line (MISO) through its terminal, and
// nothing here knows who drives the clock: an SSI module or firmware toggling GPIO pins.
#include <memory>
#include <vector>

#include "sim/events/signal.h"
#include "sim/wires/net.h"

namespace sim {

class SpiTarget {
public:
    virtual ~SpiTarget() = default;

    // The chip select went low: a transaction begins; the target puts out its first bit.
    virtual void selected() {}
    // The chip select went high (or stopped being driven low): the transaction is over.
    virtual void deselected() {}
    // A sampling edge while selected, with the data line's level (high: 1).
    virtual void sampled(bool bit) = 0;
    // A shifting edge while selected, after at least one sampling edge of the selection.
    virtual void shifted() {}
};

// The clock edge a target samples the data line on; it shifts on the other.
enum class SpiEdge : std::uint8_t { Rising, Falling };

class SpiBus {
public:
    SpiBus() = default;
    SpiBus(const SpiBus&) = delete;
    SpiBus& operator=(const SpiBus&) = delete;

    // The nets of the clock and the master's data line.
    void connect(Net& clock, Net& data);
    bool on(const Net& clock, const Net& data) const { return clock_ == &clock && data_ == &data; }

    // `select`: the target's chip select, active low; a select line nobody drives or pulls
    // selects nothing. nullptr: a target with no select, always listening (a shift register).
    // A target must be detached before it is destroyed.
    void attach(SpiTarget& target, SpiEdge sampling, Net* select);
    void detach(SpiTarget& target);

    bool selected(const SpiTarget& target) const;

private:
    struct Entry {
        SpiTarget* target;
        SpiEdge sampling;
        Net* select;
        bool selected;
        bool sampledOnce;  // a sampling edge has come in this selection
        Subscription watch;
    };
    void clockChanged(Level level);
    void selectChanged(Entry& entry);
    static bool selects(const Net* select) { return !select || select->level() == Level::Low; }

    Net* clock_ = nullptr;
    Net* data_ = nullptr;
    Level clockLevel_ = Level::Floating;  // the last level the clock was driven or pulled to
    Subscription clockWatch_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace sim
