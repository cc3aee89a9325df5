// The transaction-level I2C bus: targets by address, repeated STARTs, the general call and the
// lines held low.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"

namespace sim {
namespace {

// Logs each event with its own name in front; takes general calls when asked to.
class NamedTarget : public I2cTarget {
public:
    // The log is held by reference and shared by several targets, so one vector shows the order of
    // events across all of them; it has to outlive the targets.
    NamedTarget(std::string name, std::vector<std::string>& log, bool generalCalls = false)
        : name_(std::move(name)), log_(log), generalCalls_(generalCalls) {}

    // note returns true, so the target logs the call and acknowledges it in one expression.
    bool addressed(bool read) override { return note(read ? "read" : "write"); }
    // The && stops before note when general calls are off: such a target refuses the call and
    // leaves no trace in the log.
    bool generalCall() override { return generalCalls_ && note("general call"); }
    bool written(std::uint8_t byte) override { return note("byte " + std::to_string(byte)); }
    std::uint8_t read(bool acknowledged) override {
        note(acknowledged ? "sends, acknowledged" : "sends, not acknowledged");
        return 0x42;
    }
    void stopped() override { note("stop"); }
    // The const previews answer as the real calls would but log nothing. A log that stays empty
    // after a preview therefore shows that the bus asked these and not addressed, written or read.
    bool wouldAcknowledgeAddress(bool) const override { return true; }
    bool wouldTakeGeneralCall() const override { return generalCalls_; }
    bool wouldAcknowledge(std::uint8_t) const override { return true; }
    std::uint8_t nextByte() const override { return 0x42; }
    // No expected log below has a "drives" entry, so a call of this in one of the compared
    // sequences makes the comparison fail.
    void driveData(Drive drive) override { log_.push_back(name_ + " drives " + driveName(drive)); }

private:
    // The constant true is the acknowledge that addressed, generalCall and written pass on; read
    // ignores it.
    bool note(const std::string& what) {
        log_.push_back(name_ + " " + what);
        return true;
    }
    std::string name_;
    std::vector<std::string>& log_;
    bool generalCalls_;
};

// Order of members matters: log is built before the targets that refer to it, and bus is destroyed
// before the targets attached to it. Of the two targets only the sensor takes general calls.
class I2cBusTest : public ::testing::Test {
protected:
    I2cBusTest() {
        bus.attach(0x33, sensor);
        bus.attach(0x50, memory);
    }
    std::vector<std::string> log;
    NamedTarget sensor{"sensor", log, true};
    NamedTarget memory{"memory", log};
    I2cBus bus;
};

TEST_F(I2cBusTest, OnlyTheAddressedTargetTakesPart) {
    EXPECT_TRUE(bus.start(0x33, false));
    EXPECT_TRUE(bus.write(0x80));
    EXPECT_TRUE(bus.start(0x33, true));  // repeated START to the same target: no stop in between
    EXPECT_EQ(bus.read(false), 0x42);
    bus.stop();
    EXPECT_FALSE(bus.inTransaction());
    // The log writes bytes in decimal, so 0x80 reads 128. The single stop at the end shows that
    // the repeated START did not close the transaction with the sensor.
    EXPECT_EQ(log, (std::vector<std::string>{"sensor write", "sensor byte 128", "sensor read",
                                             "sensor sends, not acknowledged", "sensor stop"}));
}

TEST_F(I2cBusTest, RepeatedStartToAnotherAddressEndsTheFirstTransaction) {
    bus.start(0x33, false);
    bus.start(0x50, false);
    bus.write(1);
    // The sensor hears its stop before the memory is addressed, though the test itself calls no
    // stop.
    EXPECT_EQ(log, (std::vector<std::string>{"sensor write", "sensor stop", "memory write", "memory byte 1"}));
}

TEST_F(I2cBusTest, NobodyAtAnAddressMeansNoAcknowledge) {
    // The start is refused but still opens a transaction, so the write and read below go to a bus
    // with no target: no acknowledge, and all ones as data.
    EXPECT_FALSE(bus.start(0x34, false));
    EXPECT_TRUE(bus.inTransaction()) << "the master still holds the bus";
    EXPECT_FALSE(bus.write(0x00));
    EXPECT_EQ(bus.read(true), 0xFF) << "SDA stays at its pull-up";
    EXPECT_TRUE(log.empty());
}

TEST_F(I2cBusTest, GeneralCallReachesTheTargetsThatTakeIt) {
    NamedTarget second{"second", log, true};
    bus.attach(0x10, second);
    EXPECT_TRUE(bus.start(0x00, false));
    EXPECT_TRUE(bus.write(0x06));
    bus.stop();
    // The sensor at 0x33 comes before the second target at 0x10, so the order is that of
    // attaching, not of addresses. The memory is attached as well but declines the call and does
    // not appear.
    EXPECT_EQ(log, (std::vector<std::string>{"sensor general call", "second general call", "sensor byte 6",
                                             "second byte 6", "sensor stop", "second stop"}));
    // The target is a local and dies before the fixture's bus, so it leaves the bus while it still
    // exists.
    bus.detach(second);
}

TEST_F(I2cBusTest, StartByteIsAcknowledgedByNobody) {
    // Address 0 with the read bit set is not a general call: even the sensor, which takes those,
    // is not asked.
    EXPECT_FALSE(bus.start(0x00, true));
    EXPECT_TRUE(log.empty());
}

TEST_F(I2cBusTest, OneTargetPerAddressAndDetachedTargetsAreGone) {
    NamedTarget other{"other", log};
    EXPECT_THROW(bus.attach(0x33, other), std::logic_error);
    bus.start(0x50, false);
    // Detached in the middle of its own transaction, the memory no longer hears the stop that
    // follows, which is why the log ends at "memory write".
    bus.detach(memory);
    bus.stop();
    EXPECT_FALSE(bus.start(0x50, false));
    EXPECT_EQ(log, (std::vector<std::string>{"memory write"}));
}

TEST_F(I2cBusTest, PreviewsTellTheAnswersAndWhoGivesThemWithoutAnswering) {
    // Returns a copy of the list, so it can be applied directly to the answer of a preview call.
    const auto senders = [](const I2cAnswer& a) { return a.senders; };
    const std::vector<I2cTarget*> none, justSensor{&sensor}, justMemory{&memory};
    EXPECT_TRUE(bus.previewStart(0x33, false).acknowledged);
    EXPECT_EQ(senders(bus.previewStart(0x33, false)), justSensor);
    EXPECT_FALSE(bus.previewStart(0x34, false).acknowledged) << "nobody there";
    EXPECT_EQ(senders(bus.previewStart(0x34, false)), none);
    EXPECT_EQ(senders(bus.previewStart(0x00, false)), justSensor) << "only the sensor takes general calls";
    EXPECT_EQ(senders(bus.previewStart(0x00, true)), none) << "the START byte";
    EXPECT_EQ(bus.previewRead().byte, 0xFF) << "no transaction: the idle line";
    EXPECT_TRUE(log.empty());

    // A read needs an addressed target before previewRead can name a sender; until here it gave
    // the idle 0xFF.
    bus.start(0x33, true);
    const I2cAnswer read = bus.previewRead();
    EXPECT_EQ(read.byte, 0x42);
    EXPECT_EQ(read.senders, justSensor);
    bus.start(0x50, false);
    EXPECT_EQ(senders(bus.previewWrite(7)), justMemory);
    // Only the two real starts left entries: neither a "sends" from previewRead nor a "byte 7"
    // from previewWrite.
    EXPECT_EQ(log, (std::vector<std::string>{"sensor read", "sensor stop", "memory write"}));
}

TEST_F(I2cBusTest, LinesHeldLowAreSeen) {
    Clock clock;
    Net scl{clock, "SCL"}, sda{clock, "SDA"};
    // Without the pull-ups both nets would float; with them the lines idle high. They are set
    // before the subscription below, so they do not count as clock changes.
    scl.set(scl.attach("pull-up"), Drive::PullUp);
    sda.set(sda.attach("pull-up"), Drive::PullUp);
    bus.connect(scl, sda);
    int clockChanges = 0;
    const Subscription watching = bus.clockChanged.subscribe([&] { ++clockChanges; });
    EXPECT_FALSE(bus.clockHeld());
    EXPECT_FALSE(bus.dataHeld());
    const Net::Party stuck = scl.attach("stuck");
    scl.set(stuck, Drive::Low);
    EXPECT_TRUE(bus.clockHeld());
    scl.set(stuck, Drive::None);
    // One change when the line went low and one when it was released to its pull-up.
    EXPECT_EQ(clockChanges, 2);
    sda.set(sda.attach("stuck"), Drive::Low);
    EXPECT_TRUE(bus.dataHeld());
    // The same read with no target gives 0xFF on a free line; here each of the eight bits is seen
    // low.
    EXPECT_EQ(bus.read(true), 0x00) << "nobody sending, SDA held low";
}

}  // namespace
}  // namespace sim
