// I2C master model: the register contract, the commands from each state as a target sees them on
// the bus, BUSY timing from I2CMTPR, acknowledge errors, lines held low, the interrupt and the
// master enable.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/regs/i2c.h"
#include "sim/json/json.h"
#include "sim/peripherals/i2c/i2c_master.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"
#include "tests/peripherals/i2c/i2c_line_decoder.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// Runs an I2cMaster against simulated SCL and SDA nets and checks it from three sides: its
// registers, the calls a recording target receives, and the edges a line decoder reads. A command
// written to I2CMCS starts an operation that progresses as the clock advances, and many tests use
// run() to step until BUSY falls. The address and data registers have to be loaded before the
// command, and the master function enabled. Resetting the master clears that enable, so
// table-driven tests that reset between cases set it again. The register contract test stands
// apart and uses no bus.
TEST(I2cMasterContractTest, RegistersOfTheBlock) {
    const ExpectedRegister rows[] = {
        {"I2CMSA", 0x000, 0, 0xFF},
        {"I2CMCS", 0x004, 0x20, 0, Kind::Live},
        {"I2CMDR", 0x008, 0, 0xFF},
        {"I2CMTPR", 0x00C, 0x1, 0xFF},
        {"I2CMIMR", 0x010, 0, 0x3},
        {"I2CMRIS", 0x014, 0, 0, Kind::ReadOnly},
        {"I2CMMIS", 0x018, 0, 0, Kind::ReadOnly},
        {"I2CMICR", 0x01C, 0, 0x3, Kind::WriteOnly},
        {"I2CMCR", 0x020, 0, 0x71},
        {"I2CMCLKOCNT", 0x024, 0, 0xFF},
        {"I2CMBMON", 0x02C, 0x3, 0, Kind::ReadOnly},
        {"I2CMCR2", 0x038, 0, 0x70},
        {"I2CSOAR", 0x800, 0, 0x7F},
        {"I2CSCSR", 0x804, 0, 0x1, Kind::WriteOnly},
        {"I2CSDR", 0x808, 0, 0xFF},
        {"I2CSIMR", 0x80C, 0, 0x7},
        {"I2CSRIS", 0x810, 0, 0, Kind::ReadOnly},
        {"I2CSMIS", 0x814, 0, 0, Kind::ReadOnly},
        {"I2CSICR", 0x818, 0, 0x7, Kind::WriteOnly},
        {"I2CSOAR2", 0x81C, 0, 0xFF},
        {"I2CSACKCTL", 0x820, 0, 0x3},
        {"I2CPP", 0xFC0, 0x1, 0, Kind::ReadOnly},
        {"I2CPC", 0xFC4, 0x1, 0x1},
    };
    Clock clock;
    ChipClocks clocks{clock};
    // Passed as a factory so that the check builds the module itself. No bus is connected, and
    // I2CMBMON is expected to show both lines high in that state.
    expectRegisterContract([&] { return std::make_unique<I2cMaster>(clock, clocks); }, rows);
}

// A target that writes down what it sees, answers reads from a list and may refuse bytes.
class RecordingTarget : public I2cTarget {
public:
    // The log's vocabulary: "S W" or "S R" for an address, "S GC" for a general call, "w 12" for a
    // byte written, "r 34 N" for a byte read and not acknowledged, "P" for a STOP.
    std::vector<std::string> seen;
    // Consumed from the front, one per read; an empty list answers 0xEE, which makes an unexpected
    // extra read stand out.
    std::vector<std::uint8_t> replies;
    bool acknowledgeAddress = true;
    // The default -1 matches no byte, because the count it is compared with starts at 0 and goes
    // up.
    int refuseByte = -1;  // this byte written (0 = first) is not acknowledged
    // Counts over the whole life of the target, so tests that use refuseByte set it back to 0 for
    // each case.
    int written_ = 0;

    bool addressed(bool read) override {
        seen.push_back(read ? "S R" : "S W");
        return acknowledgeAddress;
    }
    bool generalCall() override {
        seen.push_back("S GC");
        return true;
    }
    bool written(std::uint8_t byte) override {
        seen.push_back("w " + hex(byte));
        // Compares the index this byte had before counting it, so a refused byte is logged and
        // counted too.
        return written_++ != refuseByte;
    }
    std::uint8_t read(bool acknowledged) override {
        const std::uint8_t byte = replies.empty() ? 0xEE : replies.front();
        if (!replies.empty()) replies.erase(replies.begin());
        seen.push_back("r " + hex(byte) + (acknowledged ? " A" : " N"));
        return byte;
    }
    void stopped() override { seen.push_back("P"); }
    // This and the next three functions foretell an answer without logging or consuming anything.
    // They have to agree with what addressed(), generalCall(), written() and read() then return.
    bool wouldAcknowledgeAddress(bool) const override { return acknowledgeAddress; }
    bool wouldTakeGeneralCall() const override { return true; }
    // written_ is still the index of the coming byte here, so the comparison matches the one
    // written() makes before it increments.
    bool wouldAcknowledge(std::uint8_t) const override { return written_ != refuseByte; }
    std::uint8_t nextByte() const override { return replies.empty() ? 0xEE : replies.front(); }
    void driveData(Drive drive) override { sda->set(party, drive); }

    // Null until the fixture sets it together with the party; driveData() dereferences it without
    // a check.
    Net* sda = nullptr;
    Net::Party party = 0;

    static std::string hex(std::uint8_t b) {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", b);
        return text;
    }
};

constexpr std::uint8_t kAddress = 0x33;
// The 7-bit address moves up one place and the low bit tells a receive: 0x33 becomes 0x66 for a
// write and 0x67 for a read, the first bytes the decoder shows.
constexpr std::uint32_t kWrite = kAddress << 1, kRead = kAddress << 1 | I2CMSA_RS;

class I2cMasterTest : public ::testing::Test {
protected:
    I2cMasterTest() {
        // Without the pull-ups nothing would bring a released line back high, and the bus could
        // not look idle.
        scl.set(scl.attach("pull-up"), Drive::PullUp);
        sda.set(sda.attach("pull-up"), Drive::PullUp);
        target.sda = &sda;
        target.party = sda.attach("target");
        bus.connect(scl, sda);
        bus.attach(kAddress, target);
        // The routing is asked through a function, so a test can change it by setting the flag.
        // The four that follow drive SCL, drive SDA, and tell whether a party other than the
        // master holds either line low, which leaves out the master's own drive.
        master.connect(bus, [this] { return routed; },
                       {[this](Drive d) { scl.set(masterScl, d); }, [this](Drive d) { sda.set(masterSda, d); },
                        [this] { return scl.othersDrive(masterScl) == Drive::Low; },
                        [this] { return sda.othersDrive(masterSda) == Drive::Low; }});
        master.write(I2CMCR, I2CMCR_MFE);
        master.write(I2CMTPR, 1);  // 40 cycles a period: 400 kHz
    }

    std::uint32_t mcs() { return master.read(I2CMCS); }
    // Writes the command and runs the clock until BUSY falls; returns how long that took.
    Cycles run(std::uint32_t command) {
        const Cycles start = clock.cycles();
        master.write(I2CMCS, command);
        // Steps one cycle at a time so that the returned count is exact. The guard turns a BUSY
        // that never falls into a failed expectation instead of a hang. A command that is ignored
        // never raises BUSY, so the result is then 0.
        for (int guard = 0; guard < 100000 && (mcs() & I2CMCS_BUSY); ++guard) clock.advanceByCycles(1);
        return clock.cycles() - start;
    }

    Clock clock;
    ChipClocks clocks{clock};
    Net scl{clock, "SCL"};
    Net sda{clock, "SDA"};
    // The parties are taken as the members are built, before the constructor body adds the
    // pull-ups and the target. The master comes last, after the nets and clocks it works with.
    Net::Party masterScl = scl.attach("master SCL");
    Net::Party masterSda = sda.attach("master SDA");
    I2cBus bus;
    RecordingTarget target;
    bool routed = true;
    I2cMaster master{clock, clocks};
};

// The command sequences the sensor driver uses, as a target sees them, with the bytes read.
TEST_F(I2cMasterTest, CommandSequencesReachTheTargetInOrder) {
    // Written in this order for each command. In the command, 0x01 is RUN, 0x02 START, 0x04 STOP
    // and 0x08 ACK, so 0x07 sends one byte from START to STOP and 0x0B starts a receive that
    // acknowledges its byte.
    struct Step {
        std::uint32_t msa;
        std::uint32_t mdr;
        std::uint32_t mcs;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> seen;
        // A send leaves the register as written, so for sends this is the last value loaded and
        // not a byte received.
        std::uint32_t lastRead;  // I2CMDR after the last step
    };
    // In the read of one word, 0x03 sends the address and 0x80, and 0x01 sends 0x00. Then 0x0B
    // repeats the START with the read address and acknowledges 0x12, and 0x05 takes 0x34 without
    // ACK and stops. The last three rows are commands that are not valid in their state: the
    // target sees nothing and the data register keeps its value.
    const Case cases[] = {
        {"single send", {{kWrite, 0x12, 0x07}}, {"S W", "w 12", "P"}, 0x12},
        {"read of one word",
         {{kWrite, 0x80, 0x03}, {kWrite, 0x00, 0x01}, {kRead, 0, 0x0B}, {kRead, 0, 0x05}},
         {"S W", "w 80", "w 00", "S R", "r 12 A", "r 34 N", "P"},
         0x34},
        {"read of two words",
         {{kWrite, 0x24, 0x03},
          {kWrite, 0x0F, 0x01},
          {kRead, 0, 0x0B},
          {kRead, 0, 0x09},
          {kRead, 0, 0x09},
          {kRead, 0, 0x05}},
         {"S W", "w 24", "w 0F", "S R", "r 12 A", "r 34 A", "r 56 A", "r 78 N", "P"},
         0x78},
        {"write of a word",
         {{kWrite, 0x80, 0x03}, {kWrite, 0x00, 0x01}, {kWrite, 0x12, 0x01}, {kWrite, 0x34, 0x05}},
         {"S W", "w 80", "w 00", "w 12", "w 34", "P"},
         0x34},
        {"general call reset, the bus kept, then a repeated START",
         {{0x00, 0x06, 0x03}, {kWrite, 0x80, 0x03}, {kWrite, 0x00, 0x05}},
         {"S GC", "w 06", "S W", "w 80", "w 00", "P"},
         0x00},
        {"single receive", {{kRead, 0, 0x07}}, {"S R", "r 12 N", "P"}, 0x12},
        {"STOP alone after a send", {{kWrite, 0x01, 0x03}, {kWrite, 0, 0x04}}, {"S W", "w 01", "P"}, 0x00},
        {"RUN from idle does nothing", {{kWrite, 0x01, 0x01}}, {}, 0x01},
        {"STOP from idle does nothing", {{kWrite, 0x01, 0x04}}, {}, 0x01},
        {"ACK with STOP in a receive is illegal", {{kRead, 0, 0x0F}}, {}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.seen.clear();
        target.replies = {0x12, 0x34, 0x56, 0x78};
        master.reset();
        master.write(I2CMCR, I2CMCR_MFE);
        for (const Step& s : c.steps) {
            master.write(I2CMSA, s.msa);
            master.write(I2CMDR, s.mdr);
            run(s.mcs);
            // Holds for the ignored commands too: they are dropped without raising an error.
            EXPECT_EQ(mcs() & (I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_DATACK), 0u);
        }
        EXPECT_EQ(target.seen, c.seen);
        EXPECT_EQ(master.read(I2CMDR), c.lastRead);
    }
}

// The commands' bytes on the two lines as a logic analyser decodes them, the targets answering on
// SDA, at the SCL period I2CMTPR gives: each of a byte's nine clock pulses rises one period
// after the one before. The lines are left idle after the STOP.
TEST_F(I2cMasterTest, BytesGoOutOnTheLinesEdgeByEdge) {
    struct Step {
        std::uint32_t msa, mdr, mcs;
    };
    // The expected lines use the decoder's notation, in which the address is a byte like the
    // others. The last two fields default to a target that accepts everything.
    struct Case {
        const char* name;
        std::uint32_t tpr;
        std::vector<Step> steps;
        std::vector<std::string> lines;
        bool acknowledgeAddress = true;
        int refuseByte = -1;
    };
    // A refused address ends the operation before the data byte, so 0x12 does not show in those
    // rows. With STOP asked the master sends it by itself; otherwise the bus stays held until the
    // separate 0x04.
    const Case cases[] = {
        {"single send", 1, {{kWrite, 0x12, 0x07}}, {"S", "66 A", "12 A", "P"}},
        {"read of one word",
         1,
         {{kWrite, 0x80, 0x03}, {kWrite, 0x00, 0x01}, {kRead, 0, 0x0B}, {kRead, 0, 0x05}},
         {"S", "66 A", "80 A", "00 A", "Sr", "67 A", "12 A", "34 N", "P"}},
        {"single receive at 100 kHz", 7, {{kRead, 0, 0x07}}, {"S", "67 A", "12 N", "P"}},
        {"the fastest period", 0, {{kWrite, 0xA5, 0x07}}, {"S", "66 A", "A5 A", "P"}},
        {"general call reset", 1, {{0x00, 0x06, 0x07}}, {"S", "00 A", "06 A", "P"}},
        {"address refused with STOP asked", 1, {{kWrite, 0x12, 0x07}}, {"S", "66 N", "P"}, false},
        {"address refused, then a STOP alone", 1, {{kWrite, 0x12, 0x03}, {kWrite, 0, 0x04}}, {"S", "66 N", "P"}, false},
        {"a byte refused, then a STOP alone",
         1,
         {{kWrite, 0x5A, 0x03}, {kWrite, 0, 0x04}},
         {"S", "66 A", "5A N", "P"},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        master.reset();
        master.write(I2CMCR, I2CMCR_MFE);
        master.write(I2CMTPR, c.tpr);
        target.replies = {0x12, 0x34};
        // The refused byte is given by its index, so the count has to restart with each case.
        target.written_ = 0;
        target.acknowledgeAddress = c.acknowledgeAddress;
        target.refuseByte = c.refuseByte;
        // Built after the reset, so it samples both lines while they are idle, and new for each
        // case, so its events start empty.
        test::I2cLineDecoder decoder(scl, sda);
        for (const Step& s : c.steps) {
            master.write(I2CMSA, s.msa);
            master.write(I2CMDR, s.mdr);
            run(s.mcs);
            clock.advanceByCycles(100);  // the firmware's pace between commands: SCL stays low
        }
        EXPECT_EQ(decoder.events, c.lines);
        // TPR 1 gives 40 cycles and TPR 7 gives 160, converted to time because the edges are
        // stamped in time.
        const Time period = clock.cyclePeriod() * (20 * (1 + c.tpr));
        for (const std::vector<Time>& rises : decoder.byteRises) {
            ASSERT_EQ(rises.size(), 9u);
            // Compares edges within one byte only; between bytes the gap depends on when the next
            // command is written.
            for (std::size_t k = 1; k < rises.size(); ++k) EXPECT_EQ(rises[k] - rises[k - 1], period) << "pulse " << k;
        }
        EXPECT_TRUE(scl.high() && sda.high()) << "idle after the STOP";
    }
}

TEST_F(I2cMasterTest, TheClockStaysLowBetweenBytesAndWhileAnotherPartyHoldsIt) {
    test::I2cLineDecoder decoder(scl, sda);
    master.write(I2CMSA, kWrite);
    // The data register still holds its reset value, so after the address a 0x00 byte goes out,
    // and no STOP follows.
    run(0x03);
    clock.advanceByCycles(1000);
    EXPECT_FALSE(scl.high()) << "the master holds SCL low until its next command";
    // A target stretching the clock: the next byte waits, no pulse goes out, then it follows.
    const Net::Party stretcher = scl.attach("stretching target");
    scl.set(stretcher, Drive::Low);
    master.write(I2CMDR, 0x42);
    master.write(I2CMCS, 0x05);
    // Far longer than the 360 cycles the byte needs, so a master that ignored the stretching would
    // have sent it by now.
    clock.advanceByCycles(5000);
    EXPECT_EQ(decoder.events, (std::vector<std::string>{"S", "66 A", "00 A"}));
    scl.set(stretcher, Drive::None);
    // Nine periods of 40 cycles cover the byte, and the STOP has to be on the lines within the
    // same span.
    clock.advanceByCycles(9 * 40);
    EXPECT_EQ(decoder.events, (std::vector<std::string>{"S", "66 A", "00 A", "42 A", "P"}));
}

TEST_F(I2cMasterTest, ALostArbitrationLetsGoOfBothLines) {
    const Net::Party other = sda.attach("other master");
    sda.set(other, Drive::Low);
    master.write(I2CMSA, kWrite);
    run(0x03);
    // Released before the check, so a line still low afterwards could only be held by the master.
    sda.set(other, Drive::None);
    EXPECT_TRUE(scl.high() && sda.high());
}

// BUSY lasts nine SCL periods a byte at 20 x (1 + TPR) system clocks a period.
TEST_F(I2cMasterTest, BusyLastsNinePeriodsAByte) {
    struct Case {
        std::uint32_t tpr;
        std::uint32_t mcs;
        Cycles busy;
    };
    // Each row counts two bytes, address and data: at TPR 1 that is 2 x 9 x 40 = 720 cycles. The
    // row with 0x03 asks for no STOP and has the same formula, so a STOP at the end adds nothing
    // to BUSY.
    const Case cases[] = {
        {1, 0x07, 2 * 9 * 40},   // address and data at 400 kHz
        {7, 0x07, 2 * 9 * 160},  // 100 kHz
        {0, 0x03, 2 * 9 * 20},   // the fastest period
        {127, 0x07, 2 * 9 * 2560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("TPR " + std::to_string(c.tpr));
        master.write(I2CMTPR, c.tpr);
        master.write(I2CMSA, kWrite);
        const Cycles start = clock.cycles();
        master.write(I2CMCS, c.mcs);
        EXPECT_EQ(mcs() & (I2CMCS_BUSY | I2CMCS_IDLE), I2CMCS_BUSY) << "busy at once, never instant";
        // One cycle short of the end, so together with the check after it this pins the length to
        // the exact cycle.
        clock.advanceToCycle(start + c.busy - 1);
        EXPECT_TRUE(mcs() & I2CMCS_BUSY);
        clock.advanceToCycle(start + c.busy);
        EXPECT_FALSE(mcs() & I2CMCS_BUSY);
        // Frees the bus after the row that sent no STOP; in the others the bus is already idle and
        // the command is ignored. The next row then starts from idle.
        master.write(I2CMCS, I2CMCS_STOP);
        clock.advanceByCycles(20 * (1 + c.tpr));
        EXPECT_EQ(mcs(), I2CMCS_IDLE);
    }
}

// The SCL timer counts system clocks: once the clock tree speeds the chip up, the firmware's TPR
// for that clock gives the same bus rate, in BUSY's length and on the lines.
TEST_F(I2cMasterTest, ThePeriodFollowsTheSystemClock) {
    struct Case {
        std::uint64_t systemHz;
        std::uint32_t tpr;
        Time period;
    };
    // The first row is 20 x (1 + 39) = 800 clocks of 12.5 ns, or 10 us. At 50 MHz, TPR 24 gives
    // 500 clocks of 20 ns, which is the same period.
    const Case cases[] = {
        {80'000'000, 39, microseconds(10)},  // 100 kHz from the PLL's 80 MHz
        {80'000'000, 9, nanoseconds(2500)},  // 400 kHz
        {50'000'000, 24, microseconds(10)},  // 100 kHz at 50 MHz
        {16'000'000, 7, microseconds(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.systemHz) + " Hz, TPR " + std::to_string(c.tpr));
        clocks.system.set(c.systemHz);
        master.reset();
        master.write(I2CMCR, I2CMCR_MFE);
        master.write(I2CMTPR, c.tpr);
        const Cycles systemClocks = 20 * (1 + c.tpr);
        EXPECT_EQ(master.sclPeriod(), systemClocks);
        test::I2cLineDecoder decoder(scl, sda);
        master.write(I2CMSA, kWrite);
        // The length is in system clocks and so scales with TPR, while the spacing of the edges
        // below is compared as time.
        EXPECT_EQ(run(0x07), 2 * 9 * systemClocks);
        // One entry for the address and one for the data; with none, the loop below would pass
        // without checking anything.
        ASSERT_EQ(decoder.byteRises.size(), 2u);
        for (const std::vector<Time>& rises : decoder.byteRises)
            for (std::size_t k = 1; k < rises.size(); ++k)
                EXPECT_EQ(rises[k] - rises[k - 1], c.period) << "pulse " << k;
    }
}

TEST_F(I2cMasterTest, TheStateReportTellsHowTheModuleIsSetUp) {
    master.write(I2CMCR, I2CMCR_MFE | I2CMCR_SFE);
    master.write(I2CSOAR, 0x3C);
    master.write(I2CMSA, kWrite);
    // Not run to its end, so the report is taken with both busy flags true.
    master.write(I2CMCS, 0x03);
    json::Object state;
    master.writeState(state);
    // The rate is 16 MHz / 40 = 400000, and the own address 0x3C is printed in decimal as 60.
    EXPECT_EQ(state.str(), R"({"master":true,"slave":true,"loopback":false,"scl_hz":400000,"busy":true,)"
                           R"("bus_busy":true,"own_address":60})");
}

TEST_F(I2cMasterTest, BusBusyFromStartToStop) {
    master.write(I2CMSA, kWrite);
    run(0x03);
    EXPECT_EQ(mcs(), I2CMCS_BUSBSY) << "holding the bus: not idle";
    run(0x01);
    EXPECT_EQ(mcs(), I2CMCS_BUSBSY);
    const Cycles stop = run(I2CMCS_STOP);
    EXPECT_EQ(stop, 40u) << "a STOP on its own takes one period";
    EXPECT_EQ(mcs(), I2CMCS_IDLE);
}

// An unacknowledged address costs nine periods because the data byte is not sent; an
// unacknowledged data byte costs eighteen. The status then shows the bus still held unless STOP
// was part of the command.
TEST_F(I2cMasterTest, AcknowledgeErrors) {
    struct Case {
        const char* name;
        bool acknowledgeAddress;
        int refuseByte;
        bool routed;
        std::uint32_t mcs;
        std::uint32_t status;  // after BUSY fell
        Cycles busy;
        // A target that refused its address is not told of the STOP, while one that refused a data
        // byte is. With the pins not routed the target sees nothing, and the master finds its
        // address unanswered.
        std::vector<std::string> seen;  // by the target, up to the STOP that frees the bus
    };
    const Case cases[] = {
        {"address not acknowledged, no STOP asked",
         false,
         -1,
         true,
         0x03,
         I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_BUSBSY,
         9 * 40,
         {"S W"}},
        {"address not acknowledged, STOP asked",
         false,
         -1,
         true,
         0x07,
         I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_IDLE,
         9 * 40,
         {"S W"}},
        {"data not acknowledged",
         true,
         0,
         true,
         0x03,
         I2CMCS_ERROR | I2CMCS_DATACK | I2CMCS_BUSBSY,
         18 * 40,
         {"S W", "w 5A", "P"}},
        {"pins not routed to the bus", true, -1, false, 0x07, I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_IDLE, 9 * 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        master.reset();
        master.write(I2CMCR, I2CMCR_MFE);
        master.write(I2CMTPR, 1);
        target.seen.clear();
        target.written_ = 0;
        target.acknowledgeAddress = c.acknowledgeAddress;
        target.refuseByte = c.refuseByte;
        routed = c.routed;
        master.write(I2CMSA, kWrite);
        master.write(I2CMDR, 0x5A);
        EXPECT_EQ(run(c.mcs), c.busy);
        EXPECT_EQ(mcs(), c.status);
        // Needed only where the command carried no STOP; in the other rows the master has already
        // let the bus go.
        if (master.holdsBus()) run(I2CMCS_STOP);
        EXPECT_EQ(mcs() & (I2CMCS_IDLE | I2CMCS_BUSBSY), I2CMCS_IDLE) << "a STOP after the error frees the bus";
        EXPECT_EQ(target.seen, c.seen);
    }
}

TEST_F(I2cMasterTest, ErrorsLastUntilTheNextCommand) {
    target.acknowledgeAddress = false;
    master.write(I2CMSA, kWrite);
    run(0x03);
    EXPECT_TRUE(mcs() & I2CMCS_ADRACK);
    target.acknowledgeAddress = true;
    // Written directly and not through run(), because the errors have to be gone while the new
    // operation is still busy.
    master.write(I2CMCS, 0x03);  // a repeated START
    EXPECT_EQ(mcs() & (I2CMCS_BUSY | I2CMCS_ERROR | I2CMCS_ADRACK), I2CMCS_BUSY);
}

TEST_F(I2cMasterTest, ReceiveWithNobodySendingReadsTheIdleLine) {
    bus.detach(target);
    master.write(I2CMSA, kRead);
    run(0x0B);
    EXPECT_EQ(mcs() & I2CMCS_ADRACK, I2CMCS_ADRACK);
    // Nobody drives SDA, so the pull-up makes all eight bits read 1, giving 0xFF.
    run(0x09);  // the master receives on regardless
    EXPECT_EQ(master.read(I2CMDR), 0xFFu);
}

TEST_F(I2cMasterTest, CommandsNeedTheMasterEnabledAndIdle) {
    master.write(I2CMCR, 0);
    master.write(I2CMSA, kWrite);
    master.write(I2CMCS, 0x07);
    EXPECT_EQ(mcs(), I2CMCS_IDLE);
    // Checked without advancing the clock; the idle status above already shows that no operation
    // was started.
    EXPECT_TRUE(target.seen.empty());

    master.write(I2CMCR, I2CMCR_MFE);
    master.write(I2CMCS, 0x03);
    // Lands inside the address byte, which takes 360 cycles.
    clock.advanceByCycles(100);
    master.write(I2CMDR, 0x77);
    master.write(I2CMCS, 0x05);  // while BUSY: ignored
    clock.advanceByCycles(2000);
    // The data byte is 0x00 and not 0x77, so it was taken when the command was accepted, and
    // writing the data register during the operation does not alter it.
    EXPECT_EQ(target.seen, (std::vector<std::string>{"S W", "w 00"}));
    // The ignored command carried a STOP, so a bus still held confirms that it was dropped and not
    // queued.
    EXPECT_EQ(mcs(), I2CMCS_BUSBSY);
}

TEST_F(I2cMasterTest, ClockHeldLowStallsTheByteUntilReleased) {
    const Net::Party holder = scl.attach("stuck target");
    scl.set(holder, Drive::Low);
    master.write(I2CMSA, kWrite);
    master.write(I2CMCS, 0x07);
    // No time-out ends this wait, because I2CMCLKOCNT is left at its reset value of 0.
    clock.advanceByCycles(100'000);
    EXPECT_EQ(mcs() & (I2CMCS_BUSY | I2CMCS_BUSBSY), I2CMCS_BUSY | I2CMCS_BUSBSY);
    // Only the SDA bit is set, as SCL is the line being held low.
    EXPECT_EQ(master.read(I2CMBMON), I2CMBMON_SDA);
    EXPECT_TRUE(target.seen.empty());

    scl.set(holder, Drive::None);
    const Cycles released = clock.cycles();
    // The full 2 x 9 x 40 = 720 cycles count from the release, so the time spent waiting earns no
    // progress.
    clock.advanceToCycle(released + 2 * 9 * 40 - 1);
    EXPECT_TRUE(mcs() & I2CMCS_BUSY);
    clock.advanceToCycle(released + 2 * 9 * 40);
    EXPECT_EQ(mcs(), I2CMCS_IDLE);
    EXPECT_EQ(target.seen, (std::vector<std::string>{"S W", "w 00", "P"}));
}

TEST_F(I2cMasterTest, ClockLowTimeOutEndsTheWait) {
    scl.set(scl.attach("stuck target"), Drive::Low);
    master.write(I2CMCLKOCNT, 2);  // 2 x 16 periods
    // Unmasked so that the time-out reaches the interrupt line as well as the raw status.
    master.write(I2CMIMR, I2CMINT_CLKIM);
    master.write(I2CMSA, kWrite);
    master.write(I2CMCS, 0x07);
    // The limit is 32 periods of 40 cycles, 1280 in all; this stops one cycle before it.
    clock.advanceByCycles(32 * 40 - 1);
    EXPECT_TRUE(mcs() & I2CMCS_BUSY);
    EXPECT_FALSE(master.interruptAsserted());
    clock.advanceByCycles(1);
    EXPECT_EQ(mcs() & (I2CMCS_BUSY | I2CMCS_ERROR | I2CMCS_CLKTO), I2CMCS_ERROR | I2CMCS_CLKTO);
    EXPECT_EQ(master.read(I2CMRIS) & I2CMINT_CLKIM, I2CMINT_CLKIM);
    EXPECT_TRUE(master.interruptAsserted());
}

TEST_F(I2cMasterTest, DataHeldLowAtStartLosesTheArbitration) {
    sda.set(sda.attach("other master"), Drive::Low);
    master.write(I2CMSA, kWrite);
    run(0x03);
    // The status shows idle without any STOP command: a master that loses arbitration does not
    // hold the bus.
    EXPECT_EQ(mcs(), I2CMCS_ERROR | I2CMCS_ARBLST | I2CMCS_IDLE);
    EXPECT_TRUE(target.seen.empty());
}

TEST_F(I2cMasterTest, InterruptWhenAnOperationEnds) {
    std::vector<bool> line;
    const Subscription watching = master.interruptChanged.subscribe([&](bool high) { line.push_back(high); });
    master.write(I2CMSA, kWrite);
    run(0x07);
    EXPECT_EQ(master.read(I2CMRIS), I2CMINT_IM);
    EXPECT_EQ(master.read(I2CMMIS), 0u);
    EXPECT_TRUE(line.empty()) << "masked";
    // Unmasking a condition that is already pending raises the line at once, which is the first
    // true in the list below.
    master.write(I2CMIMR, I2CMINT_IM);
    EXPECT_EQ(master.read(I2CMMIS), I2CMINT_IM);
    master.write(I2CMICR, I2CMINT_IM);
    EXPECT_EQ(master.read(I2CMRIS), 0u);
    run(0x07);
    // Raised by the unmasking, lowered by the clear, and raised again when the second operation
    // ends.
    EXPECT_EQ(line, (std::vector<bool>{true, false, true}));
}

TEST_F(I2cMasterTest, HighSpeedTransferSendsTheMasterCodeFirst) {
    master.write(I2CMSA, kWrite);
    // The master code at 40 cycles a period, then address and data at 6 x (1 + TPR) = 12.
    EXPECT_EQ(run(I2CMCS_HS | 0x07), 9u * 40 + 2 * 9 * 12);
    EXPECT_EQ(target.seen, (std::vector<std::string>{"S W", "w 00", "P"}));
    EXPECT_EQ(run(0x07), 2u * 9 * 40) << "back at the fast rate after the STOP";
}

TEST_F(I2cMasterTest, ResetEndsATransferOnTheBus) {
    master.write(I2CMSA, kWrite);
    master.write(I2CMCS, 0x03);
    // Exactly the address byte, so the target has been addressed and the data byte is in flight
    // when the reset comes.
    clock.advanceByCycles(9 * 40);
    master.reset();
    EXPECT_EQ(mcs(), I2CMCS_IDLE);
    // The reset tells an addressed target of a STOP, so it is not left in the middle of a
    // transfer.
    EXPECT_EQ(target.seen, (std::vector<std::string>{"S W", "P"}));
    // Long enough for the abandoned byte to have finished, had its event stayed scheduled after
    // the reset.
    clock.advanceByCycles(10'000);
    EXPECT_EQ(target.seen.size(), 2u) << "the byte in flight never arrives";
}

}  // namespace
}  // namespace sim
