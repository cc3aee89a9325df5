// The I2C module's slave function, addressed by another module's master on the same bus: its
// own addresses, the received and requested bytes with their status bits and interrupts, the
// clock it holds while the firmware owes it a read or a write of I2CSDR, acknowledge control,
// quick commands and loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/i2c.h"
#include "sim/peripherals/i2c/i2c_master.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"
#include "tests/peripherals/i2c/i2c_line_decoder.h"

namespace sim {
namespace {

// The address is unshifted, as I2CSOAR and I2cBus::start take it. I2CMSA wants it one bit further
// up with the direction in bit 0, so 0x3C appears on the wire as 0x78 for a write and 0x79 for a
// read.
constexpr std::uint8_t kOwnAddress = 0x3C;
constexpr std::uint8_t kSecondAddress = 0x51;
// Eight data bits and the acknowledge at 40 system clocks each make 360 cycles. The waits in these
// tests are multiples of it.
constexpr Cycles kByte = 9 * 40;  // nine SCL periods at TPR 1

// Two instances of the same model share one pair of nets: `master` issues the commands and `slave`
// is the one under test. Each drives through parties of its own, so scl.drivers() can tell who is
// holding a line. The nets are high at rest only because the constructor attaches the pull-ups.
class I2cSlaveTest : public ::testing::Test {
protected:
    I2cSlaveTest() {
        scl.set(scl.attach("pull-up"), Drive::PullUp);
        sda.set(sda.attach("pull-up"), Drive::PullUp);
        bus.connect(scl, sda);
        master.connect(
            bus, [] { return true; }, pins(masterScl, masterSda));
        // The predicate reads slaveRouted whenever it is called, so a test can take the slave off
        // its pins after the fixture is built.
        slave.connect(
            bus, [this] { return slaveRouted; }, pins(slaveScl, slaveSda));
        master.write(I2CMCR, I2CMCR_MFE);
        master.write(I2CMTPR, 1);
        slave.write(I2CSOAR, kOwnAddress);
        slave.write(I2CMCR, I2CMCR_SFE);
        slave.write(I2CSCSR, I2CSCSR_DA);
        // With the slave's sources unmasked, interruptAsserted() responds to START, STOP and DATA
        // alike; the masking test narrows this itself.
        slave.write(I2CSIMR, I2CSINT_ALL);
    }

    // A module's two pins on the nets, each a party of its own.
    I2cLines pins(Net::Party sclPin, Net::Party sdaPin) {
        // othersDrive leaves out the party's own drive, so the two sensing callbacks tell a module
        // that someone else holds the line low, not that it does so itself.
        return {[this, sclPin](Drive d) { scl.set(sclPin, d); }, [this, sdaPin](Drive d) { sda.set(sdaPin, d); },
                [this, sclPin] { return scl.othersDrive(sclPin) == Drive::Low; },
                [this, sdaPin] { return sda.othersDrive(sdaPin) == Drive::Low; }};
    }
    std::uint32_t mcs() { return master.read(I2CMCS); }
    std::uint32_t scsr() { return slave.read(I2CSCSR); }
    // Writes the command and runs the clock for at most `limit`; true when BUSY fell.
    bool command(std::uint32_t msa, std::uint32_t mcsBits, std::uint32_t mdr = 0, Cycles limit = 10 * kByte) {
        // Address and data go in first, because the write to I2CMCS is what starts the transfer.
        master.write(I2CMSA, msa);
        master.write(I2CMDR, mdr);
        master.write(I2CMCS, mcsBits);
        // Stepping one cycle at a time returns at the cycle BUSY falls. A timeout does not
        // withdraw the command: it stays pending and goes on when the test next advances the
        // clock, which the stretching tests rely on.
        const Cycles end = clock.cycles() + limit;
        while (clock.cycles() < end && (mcs() & I2CMCS_BUSY)) clock.advanceByCycles(1);
        return !(mcs() & I2CMCS_BUSY);
    }
    // The slave's raw interrupts since the last call, cleared.
    std::uint32_t takeInterrupts() {
        const std::uint32_t ris = slave.read(I2CSRIS);
        // Clearing just the bits that were read makes each call report what came after the
        // previous one.
        slave.write(I2CSICR, ris);
        return ris;
    }

    // Members are built in this order. The nets and modules are constructed from the clock and the
    // parties from the nets, so none may move above what its initialiser uses.
    Clock clock;
    ChipClocks clocks{clock};
    Net scl{clock, "SCL"};
    Net sda{clock, "SDA"};
    Net::Party masterScl = scl.attach("master's SCL pin");
    Net::Party masterSda = sda.attach("master's SDA pin");
    Net::Party slaveScl = scl.attach("slave's SCL pin");
    Net::Party slaveSda = sda.attach("slave's SDA pin");
    I2cBus bus;
    bool slaveRouted = true;
    I2cMaster master{clock, clocks};
    I2cMaster slave{clock, clocks};
    static constexpr std::uint32_t kWrite = kOwnAddress << 1, kRead = kOwnAddress << 1 | I2CMSA_RS;
};

TEST_F(I2cSlaveTest, ReceivedBytesWaitInI2csdrWhileTheSlaveStretchesTheClock) {
    // 0x03 is RUN and START without STOP: the address and one byte go out, and the master keeps
    // the bus for more.
    ASSERT_TRUE(command(kWrite, 0x03, 0xA1));
    EXPECT_EQ(mcs() & I2CMCS_ERROR, 0u) << "address and first byte acknowledged";
    EXPECT_TRUE(slave.interruptAsserted());
    EXPECT_EQ(takeInterrupts(), I2CSINT_START | I2CSINT_DATA);
    EXPECT_EQ(scsr(), I2CSCSR_RREQ | I2CSCSR_FBR);
    EXPECT_FALSE(scl.high()) << "the slave holds SCL until the byte is read";

    // The master's next byte waits for the clock.
    EXPECT_FALSE(command(kWrite, 0x01, 0xB2, 5 * kByte));
    // This one read clears RREQ and FBR and lets go of SCL. The waiting master is not pulling the
    // line either, so the net is high at once, before the clock advances.
    EXPECT_EQ(slave.read(I2CSDR), 0xA1u);
    EXPECT_EQ(scsr(), 0u);
    EXPECT_TRUE(scl.high());
    clock.advanceByCycles(kByte);
    EXPECT_FALSE(mcs() & I2CMCS_BUSY);
    EXPECT_EQ(scsr(), I2CSCSR_RREQ) << "not the first byte";
    EXPECT_EQ(slave.read(I2CSDR), 0xB2u);

    // STOP without RUN ends the transfer with no further byte. The DATA bit expected next belongs
    // to 0xB2, since the one for 0xA1 was cleared by the first takeInterrupts().
    ASSERT_TRUE(command(kWrite, I2CMCS_STOP));
    EXPECT_EQ(takeInterrupts(), I2CSINT_DATA | I2CSINT_STOP);
    EXPECT_EQ(mcs(), I2CMCS_IDLE);
}

TEST_F(I2cSlaveTest, AMasterReadGetsTheBytesTheFirmwareWritesOneTreqAtATime) {
    master.write(I2CMSA, kRead);
    master.write(I2CMCS, 0x0B);  // START, receive with ACK
    // Three byte times are more than the address needs; the rest shows that the transfer stands
    // still until I2CSDR is written.
    clock.advanceByCycles(3 * kByte);
    EXPECT_EQ(scsr(), I2CSCSR_TREQ) << "the master waits for the first byte";
    EXPECT_EQ(takeInterrupts(), I2CSINT_START | I2CSINT_DATA);
    EXPECT_TRUE(mcs() & I2CMCS_BUSY);
    slave.write(I2CSDR, 0x5A);
    EXPECT_EQ(scsr(), 0u);
    clock.advanceByCycles(kByte);
    EXPECT_FALSE(mcs() & I2CMCS_BUSY);
    EXPECT_EQ(master.read(I2CMDR), 0x5Au);
    EXPECT_EQ(scsr(), I2CSCSR_TREQ) << "acknowledged: the master reads on";

    // The second byte is supplied before the master asks for it, so the next command runs through
    // without a wait and command() can return true.
    slave.write(I2CSDR, 0xC3);
    ASSERT_TRUE(command(kRead, 0x05));  // the last byte, not acknowledged, and STOP
    EXPECT_EQ(master.read(I2CMDR), 0xC3u);
    // A byte the master does not acknowledge is its last, so no new TREQ follows and the slave has
    // no reason to hold SCL.
    EXPECT_EQ(scsr(), 0u);
    EXPECT_EQ(takeInterrupts(), I2CSINT_DATA | I2CSINT_STOP);
    EXPECT_TRUE(scl.high());
}

// What a logic analyser reads of the same transfers: the slave answers on SDA itself, each byte
// the firmware gives it on the line before it lets go of the clock, and its refusal shows as a NACK.
TEST_F(I2cSlaveTest, TheSlavesAnswersShowOnThePins) {
    // This local hides the fixture's pins() for the rest of the test. It is set up before the
    // first START so that the whole exchange is decoded.
    test::I2cLineDecoder pins(scl, sda);
    ASSERT_TRUE(command(kWrite, 0x03, 0xA1));
    EXPECT_FALSE(command(kWrite, 0x01, 0xB2, 5 * kByte));
    EXPECT_EQ(scl.drivers(), "slave's SCL pin low") << "the master lets go and waits";
    slave.read(I2CSDR);
    clock.advanceByCycles(kByte);
    slave.read(I2CSDR);
    ASSERT_TRUE(command(kWrite, I2CMCS_STOP));

    EXPECT_FALSE(command(kRead, 0x0B, 0, 5 * kByte)) << "waits for the first byte";
    slave.write(I2CSDR, 0x5A);
    clock.advanceByCycles(kByte);
    slave.write(I2CSDR, 0xC3);
    ASSERT_TRUE(command(kRead, 0x05));

    // With both bits set the slave refuses data but still acknowledges its address, which gives
    // "78 A" followed by "22 N".
    slave.write(I2CSACKCTL, I2CSACKCTL_ACKOEN | I2CSACKCTL_ACKOVAL);
    ASSERT_TRUE(command(kWrite, 0x07, 0x22));
    // Each byte is listed in hex with its ninth bit. "C3 N" is the master declining to read on,
    // while "22 N" is the slave's refusal.
    EXPECT_EQ(pins.events, (std::vector<std::string>{"S", "78 A", "A1 A", "B2 A", "P", "S", "79 A", "5A A", "C3 N", "P",
                                                     "S", "78 A", "22 N", "P"}));
    EXPECT_EQ(scl.drivers() + sda.drivers(), "") << "everyone lets go after the STOP";
}

// Without loopback a module's master reaches its own slave on the pins like any other target,
// and waits while that slave holds the clock: the master sees the line, not who holds it.
TEST(I2cOwnSlave, AModulesMasterWaitsForItsOwnSlaveOnThePins) {
    Clock clock;
    ChipClocks clocks{clock};
    Net scl{clock, "SCL"}, sda{clock, "SDA"};
    scl.set(scl.attach("pull-up"), Drive::PullUp);
    sda.set(sda.attach("pull-up"), Drive::PullUp);
    const Net::Party sclPin = scl.attach("SCL pin"), sdaPin = sda.attach("SDA pin");
    I2cBus bus;
    bus.connect(scl, sda);
    I2cMaster module{clock, clocks};
    module.connect(
        bus, [] { return true; },
        {[&](Drive d) { scl.set(sclPin, d); }, [&](Drive d) { sda.set(sdaPin, d); },
         [&] { return scl.othersDrive(sclPin) == Drive::Low; }, [&] { return sda.othersDrive(sdaPin) == Drive::Low; }});
    module.write(I2CMCR, I2CMCR_MFE | I2CMCR_SFE);
    module.write(I2CMTPR, 1);
    module.write(I2CSOAR, kOwnAddress);
    module.write(I2CSCSR, I2CSCSR_DA);
    test::I2cLineDecoder pins(scl, sda);

    module.write(I2CMSA, kOwnAddress << 1);
    module.write(I2CMDR, 0x61);
    module.write(I2CMCS, 0x03);
    // This covers the address and the first byte, after which the unread 0x61 holds the clock.
    clock.advanceByCycles(2 * kByte);
    EXPECT_EQ(module.read(I2CSCSR), I2CSCSR_RREQ | I2CSCSR_FBR);
    module.write(I2CMDR, 0x62);
    module.write(I2CMCS, 0x05);
    // Three byte times would be ample for 0x62 and the STOP, so a BUSY still set afterwards shows
    // the wait.
    clock.advanceByCycles(3 * kByte);
    EXPECT_TRUE(module.read(I2CMCS) & I2CMCS_BUSY) << "its own slave stretches the clock";
    EXPECT_FALSE(scl.high());
    EXPECT_EQ(module.read(I2CSDR), 0x61u);
    clock.advanceByCycles(kByte);
    // The STOP goes out although 0x62 has not been read yet: the module is idle before the next
    // line fetches the byte.
    EXPECT_EQ(module.read(I2CMCS), I2CMCS_IDLE);
    EXPECT_EQ(module.read(I2CSDR), 0x62u);
    EXPECT_EQ(pins.events, (std::vector<std::string>{"S", "78 A", "61 A", "62 A", "P"}));
}

TEST_F(I2cSlaveTest, TheSlaveAnswersOnlyItsAddressesWhileEnabledAndRouted) {
    // The fields up to `routed` set up the slave, `address` is the one the master calls, and the
    // last two are expectations; oar2sel is the extra status bit due when the second address
    // matched.
    struct Case {
        const char* name;
        std::uint32_t mcr, scsr, oar2;
        bool routed;
        std::uint8_t address;
        bool answers;
        std::uint32_t oar2sel;
    };
    // Each refusing row differs from an answering one in a single setting, so a failure points at
    // that condition.
    const Case cases[] = {
        {"own address", I2CMCR_SFE, I2CSCSR_DA, 0, true, kOwnAddress, true, 0},
        {"another address", I2CMCR_SFE, I2CSCSR_DA, 0, true, kOwnAddress + 1, false, 0},
        {"slave function off", 0, I2CSCSR_DA, 0, true, kOwnAddress, false, 0},
        {"device not active", I2CMCR_SFE, 0, 0, true, kOwnAddress, false, 0},
        {"pins not routed", I2CMCR_SFE, I2CSCSR_DA, 0, false, kOwnAddress, false, 0},
        {"second address enabled", I2CMCR_SFE, I2CSCSR_DA, I2CSOAR2_OAR2EN | kSecondAddress, true, kSecondAddress, true,
         I2CSCSR_OAR2SEL},
        {"second address not enabled", I2CMCR_SFE, I2CSCSR_DA, kSecondAddress, true, kSecondAddress, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset drops the unread byte and the raw interrupts of the case before, which would
        // otherwise spoil the zero I2CSRIS expected of a refusing slave. It also drops the
        // constructor's set-up, hence the writes that follow.
        slave.reset();
        slave.write(I2CSOAR, kOwnAddress);
        slave.write(I2CMCR, c.mcr);
        slave.write(I2CSCSR, c.scsr);
        slave.write(I2CSOAR2, c.oar2);
        slaveRouted = c.routed;
        ASSERT_TRUE(command(c.address << 1, 0x07, 0x11));
        // ADRACK set means the address was not acknowledged, so a clear bit is the answer.
        EXPECT_EQ((mcs() & I2CMCS_ADRACK) == 0, c.answers);
        if (c.answers) {
            // The STOP is already over, yet the byte still waits: RREQ and FBR stay set until
            // I2CSDR is read.
            EXPECT_EQ(scsr(), I2CSCSR_RREQ | I2CSCSR_FBR | c.oar2sel);
            EXPECT_EQ(slave.read(I2CSDR), 0x11u);
        } else {
            EXPECT_EQ(slave.read(I2CSRIS), 0u);
        }
    }
}

TEST_F(I2cSlaveTest, AcknowledgeOverrideRefusesDataNotTheAddress) {
    slave.write(I2CSACKCTL, I2CSACKCTL_ACKOEN | I2CSACKCTL_ACKOVAL);
    ASSERT_TRUE(command(kWrite, 0x07, 0x22));
    // ERROR with DATACK but without ADRACK places the refusal at the data byte.
    EXPECT_EQ(mcs() & (I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_DATACK), I2CMCS_ERROR | I2CMCS_DATACK);
    EXPECT_EQ(scsr() & I2CSCSR_RREQ, 0u);
    EXPECT_TRUE(scl.high()) << "nothing to read, nothing held";
    slave.write(I2CSACKCTL, I2CSACKCTL_ACKOEN);  // override on, ACKOVAL 0: acknowledge
    ASSERT_TRUE(command(kWrite, 0x07, 0x23));
    EXPECT_EQ(mcs() & I2CMCS_ERROR, 0u);
}

TEST_F(I2cSlaveTest, AStopRightAfterTheAddressIsAQuickCommand) {
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read" : "write");
        // The bus is called directly to put a STOP straight after the address, with no data byte
        // between.
        ASSERT_TRUE(bus.start(kOwnAddress, read));
        if (read) slave.write(I2CSDR, 0);  // the firmware answers the TREQ it gets
        bus.stop();
        EXPECT_EQ(scsr(), I2CSCSR_QCMDST | (read ? I2CSCSR_QCMDRW : 0u));
        EXPECT_EQ(takeInterrupts() & I2CSINT_STOP, I2CSINT_STOP);
        ASSERT_TRUE(command(kWrite, 0x07, 0x01));  // a transfer with data is none
        EXPECT_EQ(scsr(), I2CSCSR_RREQ | I2CSCSR_FBR);
        // Reading the byte clears RREQ and FBR before the next round, which compares the whole of
        // I2CSCSR.
        slave.read(I2CSDR);
    }
}

TEST_F(I2cSlaveTest, OnlyTheUnmaskedSlaveInterruptsDriveTheModulesLine) {
    std::vector<bool> line;
    const Subscription watching = slave.interruptChanged.subscribe([&](bool high) { line.push_back(high); });
    slave.write(I2CSIMR, I2CSINT_STOP);
    ASSERT_TRUE(command(kWrite, 0x03, 0x01));
    EXPECT_EQ(slave.read(I2CSMIS), 0u);
    EXPECT_FALSE(slave.interruptAsserted()) << "START and DATA are masked";
    slave.read(I2CSDR);
    ASSERT_TRUE(command(kWrite, I2CMCS_STOP));
    EXPECT_EQ(slave.read(I2CSMIS), I2CSINT_STOP);
    slave.write(I2CSICR, I2CSINT_STOP);
    // The line rises once at the STOP and falls once at its clear; a START or DATA getting past
    // the mask would add entries.
    EXPECT_EQ(line, (std::vector<bool>{true, false}));
}

TEST_F(I2cSlaveTest, AResetLetsGoOfTheClock) {
    ASSERT_TRUE(command(kWrite, 0x03, 0x01));
    // These are two separate holds: the master's because its command had no STOP, the slave's
    // because its byte is unread.
    ASSERT_EQ(scl.drivers(), "master's SCL pin low, slave's SCL pin low");
    slave.reset();
    EXPECT_EQ(scl.drivers(), "master's SCL pin low") << "only the master's hold between bytes is left";
    EXPECT_EQ(scsr(), 0u);
}

// With LPBK the module's master talks to its own slave, the pins out of it: nothing shows there.
TEST(I2cLoopback, TheMasterReachesItsOwnSlaveOnTheInternalBus) {
    Clock clock;
    ChipClocks clocks{clock};
    Net scl{clock, "SCL"}, sda{clock, "SDA"};
    scl.set(scl.attach("pull-up"), Drive::PullUp);
    sda.set(sda.attach("pull-up"), Drive::PullUp);
    const Net::Party sclPin = scl.attach("SCL pin"), sdaPin = sda.attach("SDA pin");
    I2cBus pins;
    pins.connect(scl, sda);
    I2cMaster module{clock, clocks};
    // Routing is refused and the sensing callbacks are empty, so the bytes below can only travel
    // over the internal bus. The drive callbacks do reach the nets, so that any stray edge would
    // be decoded.
    module.connect(pins, [] { return false; },  // the pins reach nothing
                   {[&](Drive d) { scl.set(sclPin, d); }, [&](Drive d) { sda.set(sdaPin, d); }, {}, {}});
    test::I2cLineDecoder decoder(scl, sda);
    module.write(I2CMCR, I2CMCR_MFE | I2CMCR_SFE | I2CMCR_LPBK);
    module.write(I2CMTPR, 1);
    module.write(I2CSOAR, kOwnAddress);
    module.write(I2CSCSR, I2CSCSR_DA);
    // LPBK alone makes this true, as the predicate given to connect() returns false.
    EXPECT_TRUE(module.routed());

    module.write(I2CMSA, kOwnAddress << 1);
    module.write(I2CMDR, 0x71);
    module.write(I2CMCS, 0x03);
    clock.advanceByCycles(2 * kByte);
    EXPECT_EQ(module.read(I2CMCS) & (I2CMCS_BUSY | I2CMCS_ERROR), 0u);
    EXPECT_EQ(module.read(I2CSCSR), I2CSCSR_RREQ | I2CSCSR_FBR);
    module.write(I2CMDR, 0x72);
    module.write(I2CMCS, 0x05);
    clock.advanceByCycles(3 * kByte);
    EXPECT_TRUE(module.read(I2CMCS) & I2CMCS_BUSY) << "the own slave stretches the clock too";
    EXPECT_EQ(module.read(I2CSDR), 0x71u);
    clock.advanceByCycles(kByte);
    EXPECT_EQ(module.read(I2CMCS), I2CMCS_IDLE);
    EXPECT_EQ(module.read(I2CSDR), 0x72u);
    EXPECT_TRUE(decoder.events.empty());
    EXPECT_EQ(scl.drivers() + sda.drivers(), "") << "no edge on the pins";

    module.write(I2CMCR, I2CMCR_MFE | I2CMCR_SFE);  // loopback off: the pins reach nothing
    // I2CMSA still holds the module's own address, but with loopback off no slave is reachable and
    // the address goes unacknowledged.
    module.write(I2CMCS, 0x07);
    clock.advanceByCycles(3 * kByte);
    EXPECT_TRUE(module.read(I2CMCS) & I2CMCS_ADRACK);
}

}  // namespace
}  // namespace sim
