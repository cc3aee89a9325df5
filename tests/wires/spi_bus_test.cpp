// The SPI bus: targets selected by their own chip select (a floating one selects nothing), the
// edges each samples and shifts on, shifting edges before the first sample not passed on, and a
// target without a select always listening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/wires/spi_bus.h"

namespace sim {
namespace {

class EdgeRecorder : public SpiTarget {
public:
    void selected() override { seen += "S"; }
    void deselected() override { seen += "D"; }
    void sampled(bool bit) override { seen += bit ? "1" : "0"; }
    void shifted() override { seen += ">"; }
    std::string seen;
};

class SpiBusTest : public ::testing::Test {
protected:
    SpiBusTest() {
        bus.connect(sck, mosi);
        clockParty = sck.attach("master");
        dataParty = mosi.attach("master");
        selectA = csA.attach("master");
        selectB = csB.attach("master");
        sck.set(clockParty, Drive::Low);
    }
    void edge(Drive level) { sck.set(clockParty, level); }
    void bit(bool value) {
        mosi.set(dataParty, value ? Drive::High : Drive::Low);
        edge(Drive::High);
        edge(Drive::Low);
    }

    Clock clock;
    Net sck{clock, "SCK"}, mosi{clock, "MOSI"}, csA{clock, "CSA"}, csB{clock, "CSB"};
    Net::Party clockParty, dataParty, selectA, selectB;
    SpiBus bus;
};

TEST_F(SpiBusTest, OnlyTheSelectedTargetHearsTheBits) {
    EdgeRecorder a, b;
    bus.attach(a, SpiEdge::Rising, &csA);
    bus.attach(b, SpiEdge::Rising, &csB);
    bit(true);
    EXPECT_EQ(a.seen, "") << "a floating select selects nothing";
    csA.set(selectA, Drive::Low);
    csB.set(selectB, Drive::High);
    bit(true);
    bit(false);
    csA.set(selectA, Drive::High);
    csB.set(selectB, Drive::Low);
    bit(true);
    csB.set(selectB, Drive::None);
    EXPECT_EQ(a.seen, "S1>0>D");
    EXPECT_EQ(b.seen, "S1>D");
    EXPECT_TRUE(!bus.selected(a) && !bus.selected(b));
    bus.detach(a);
    bus.detach(b);
}

TEST_F(SpiBusTest, ShiftingEdgesBeforeTheFirstSampleAreNotPassedOn) {
    EdgeRecorder falling;
    bus.attach(falling, SpiEdge::Falling, &csA);
    csA.set(selectA, Drive::Low);
    // Mode 1: the first edge rises (a shift), the second falls (a sample).
    bit(true);
    bit(false);
    csA.set(selectA, Drive::High);
    EXPECT_EQ(falling.seen, "S1>0D");
    bus.detach(falling);
}

TEST_F(SpiBusTest, ATargetWithoutASelectAlwaysListensAndAFloatingClockMakesNoEdge) {
    EdgeRecorder always;
    bus.attach(always, SpiEdge::Rising, nullptr);
    EXPECT_EQ(always.seen, "S");
    bit(true);
    edge(Drive::None);  // let go while low: no edge
    edge(Drive::Low);
    edge(Drive::High);
    EXPECT_EQ(always.seen, "S1>1");
    EXPECT_THROW(bus.attach(always, SpiEdge::Rising, nullptr), std::logic_error);
    bus.detach(always);
    bit(false);
    EXPECT_EQ(always.seen, "S1>1") << "detached";
}

}  // namespace
}  // namespace sim
