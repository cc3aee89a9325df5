// A board of the user's own from a board file: dimmer_tone's button, dimmed LED, buzzer and LED
// lit while low, through the Simulation API and through boardsim, a terminal and an EEPROM with
// their files, and a bad file refused before anything runs.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board_file.h"
#include "sim/board/wiring.h"
#include "sim/devices/buzzer/piezo_buzzer.h"
#include "sim/devices/led/led.h"
#include "sim/frontends/board_monitor.h"
#include "sim/frontends/exit_status.h"

namespace {

using sim::milliseconds;

const std::string kBoard = std::string(PROJECT_SOURCE_DIR) + "/tests/e2e/boards/dimmer_tone.json";

// GoogleTest builds the fixture anew for each TEST_F, so every test starts from a freshly loaded
// image at time zero. The references below point into sim, and members are initialised in
// declaration order, so sim must stay the first member.
class DimmerTone : public ::testing::Test {
protected:
    sim::Simulation sim{e2e::firmwareImage("dimmer_tone"),
                        {.board = std::make_shared<const sim::Wiring>(sim::loadBoardFile(kBoard))}};
    sim::Led& lamp = sim.device<sim::Led>("LAMP");
    sim::Led& alarm = sim.device<sim::Led>("ALARM");
    sim::PiezoBuzzer& buzzer = sim.device<sim::PiezoBuzzer>("BUZZ");
    sim::PushSwitch& button = sim.device<sim::PushSwitch>("BTN");
};

TEST_F(DimmerTone, ThePwmDimmedLedLooksAsBrightAsItsDutyAndTheBuzzerSoundsItsTone) {
    // The firmware gets 100 ms to set up its pins and to dim the lamp through many of its
    // one-millisecond periods before anything is measured.
    sim.runFor(milliseconds(100));
    EXPECT_NEAR(lamp.brightness(), 0.25, 0.02) << "a quarter of each millisecond";
    EXPECT_DOUBLE_EQ(alarm.brightness(), 0) << "lit while low, and its line is high";
    EXPECT_EQ(buzzer.frequency(), 0);
    button.press();
    sim.runFor(milliseconds(50));
    EXPECT_DOUBLE_EQ(lamp.brightness(), 1);
    EXPECT_DOUBLE_EQ(alarm.brightness(), 1);
    // A line that toggles every millisecond needs two toggles for a full period, so the period is
    // 2 ms and the tone 500 Hz.
    EXPECT_NEAR(buzzer.frequency(), 500, 0.5) << "its line toggles every millisecond";
    button.release();
    sim.runFor(milliseconds(50));
    EXPECT_EQ(buzzer.frequency(), 0) << "silent once the edges stop";
    EXPECT_NEAR(lamp.brightness(), 0.25, 0.02);
}

TEST_F(DimmerTone, TheStateAndTheStatusLineShowTheFilesParts) {
    sim.runFor(milliseconds(100));
    const std::string state = sim.stateJson();
    // The members are the parts' ids in lower case. The lamp's text stops before its value because
    // a dimmed LED's line is high for only part of each period, so lit or not depends on the
    // instant.
    for (const char* member :
         {R"("btn":{"pressed":false})", R"("lamp":{"lit":)", R"("buzz":{"frequency_hz":0})", R"("alarm":{"lit":false)"})
        EXPECT_NE(state.find(member), std::string::npos) << member << " in " << state;
    // These are parts other boards have. "led" is searched with its quotes so that it matches only
    // a whole member name.
    for (const char* member : {"\"led\"", "console_bytes", "keypad", "sensor"})
        EXPECT_EQ(state.find(member), std::string::npos) << "no " << member << " on this board";
    EXPECT_FALSE(sim.hasConsole());
    EXPECT_EQ(sim.consoleOutput(), "");
    EXPECT_THROW(sim.type("x"), std::out_of_range);
    std::string status;
    // The bar after each status keeps an empty one visible. The expected text ends in two bars:
    // ALARM is followed by a device that has nothing to say, and the order is that of
    // sim.devices().
    for (const auto& device : sim.devices()) status += device->status(false) + "|";
    EXPECT_EQ(status, "BTN up|LAMP 25%|BUZZ silent|ALARM off||");
    button.press();
    sim.runFor(milliseconds(50));
    EXPECT_EQ(buzzer.status(false), "BUZZ 500.0 Hz");
    EXPECT_EQ(lamp.status(false), "LAMP 100%");
}

TEST_F(DimmerTone, TheDebuggersMonitorCommandsAreThoseOfTheBoardsParts) {
    sim.runFor(milliseconds(100));
    const auto monitor = sim::front::boardMonitorCommands(sim);
    EXPECT_EQ(monitor.help,
              "monitor press BTN, monitor release BTN   hold a switch down, let it go (BTN)\n"
              "monitor set PIN low|high, float PIN  as the scenario steps\n");
    // A keypad command is answered with a reason, while type gives no reply at all (nullopt). The
    // two outcomes are distinct and a caller can tell them apart.
    EXPECT_EQ(monitor.run("key 1"), "the board has no keypad\n");
    EXPECT_EQ(monitor.run("type \"x\""), std::nullopt) << "no console to type on";
    // The lamp still reads 25% although the button is down: the command presses the switch without
    // letting simulated time pass, so the firmware has not reacted yet.
    EXPECT_EQ(monitor.run("press BTN"), "BTN DOWN  LAMP 25%  BUZZ silent  ALARM off\n");
    EXPECT_TRUE(button.pressed());
}

TEST(BoardFileCli, TheScenarioOfACustomBoardHolds) {
    const std::string script = e2e::writeTempFile("dimmer.scn", R"(
wait 100ms
expect lamp brightness 20%..30%
press BTN
expect buzz tone 500Hz within 10ms
expect buzz tone 600Hz within 20ms
)");
    const e2e::ProcessResult r =
        e2e::runBoardsim({"--board", kBoard, "--script", script, e2e::firmwareImage("dimmer_tone")});
    EXPECT_EQ(r.status, sim::front::kExitExpectationFailed) << r.err;
    EXPECT_NE(r.err.find(":6: expected BUZZ sounding at 600Hz within 20ms, it sounds at 500.0 Hz"), std::string::npos)
        << r.err;
}

TEST(BoardFileCli, ABadFileIsRefusedWithOneLineBeforeAnythingRuns) {
    const std::string board = e2e::writeTempFile("bad-board.json", R"({
  "parts": [
    {"id": "LAMP", "type": "led", "pins": {"signal": "PB5"},
     "settings": {"colour": "purple"}}
  ]
})");
    // Only the path is made here, not the file, so that its absence at the end shows that the run
    // never started.
    const std::string state = e2e::tempPath("never.json");
    const e2e::ProcessResult r =
        e2e::runBoardsim({"--board", board, "--for", "1s", "--state", state, e2e::firmwareImage("dimmer_tone")});
    EXPECT_EQ(r.status, sim::front::kExitBadInput);
    EXPECT_EQ(r.err, "boardsim: " + board + ":4: parts[0].settings.colour: \"purple\" is none of \"red\", \"green\", " +
                         "\"yellow\", \"blue\" or \"white\" (the colour it lights in)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::ifstream(state).good()) << "nothing ran, nothing was written";
}

TEST(BoardFileCli, TheDefaultFileGivenByNameIsTheBoardAsItShips) {
    const std::string sample = e2e::firmwareImage("sample");
    const e2e::ProcessResult shipped = e2e::runBoardsim({"--for", "300ms", "--state", sample});
    const e2e::ProcessResult named =
        e2e::runBoardsim({"--board", std::string(PROJECT_SOURCE_DIR) + "/boards/ek-tm4c123gxl.json", "--for", "300ms",
                          "--state", sample});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    // The whole state line is compared, cycle and instruction counts included, so the named file
    // has to give the same run and not merely the same parts.
    EXPECT_EQ(named.out, shipped.out);
}

// A file's terminal on UART1 and EEPROM on I2C1 do what --serial UART1=file:... and
// --i2c-eeprom I2C1=... do, their files beside the board file.
TEST(BoardFileCli, AFilesSerialPartsKeepTheirFilesBesideIt) {
    // The file names in the settings are relative. They are read back below through tempPath, so
    // writeTempFile and tempPath must use the same folder. The I2C lines ask for pull-ups because
    // devices on that bus only ever pull a line low.
    const std::string board = e2e::writeTempFile("serial-board.json", R"({"parts": [
      {"id": "console", "type": "serial-console", "pins": {"tx": "PA0", "rx": "PA1"}},
      {"id": "UART1", "type": "serial-terminal", "pins": {"tx": "PB0", "rx": "PB1"},
       "settings": {"line": "115200,8N1", "file": "uart1-out.txt"}},
      {"id": "ROM", "type": "i2c-eeprom", "pins": {"scl": {"pin": "PA6", "pull": "up"}, "sda": {"pin": "PA7", "pull": "up"}},
       "settings": {"file": "rom.bin"}}]})");
    // --line is for the terminals without a line of their own: this one keeps 115200 8N1, at which
    // the echo comes back intact.
    const e2e::ProcessResult echo = e2e::runBoardsim(
        {"--board", board, "--line", "9600,8N1", "--script",
         std::string(PROJECT_SOURCE_DIR) + "/tests/e2e/scenarios/uart1_echo.scn", e2e::firmwareImage("uart1_echo")});
    EXPECT_EQ(echo.status, 0) << echo.err;
    EXPECT_EQ(e2e::readFile(e2e::tempPath("uart1-out.txt")), "uart1 echo ready\r\nhello over UART1\ra");

    const e2e::ProcessResult rom =
        e2e::runBoardsim({"--board", board, "--for", "100ms", e2e::firmwareImage("i2c_eeprom")});
    EXPECT_EQ(rom.status, 0) << rom.err;
    // The firmware ends its lines with CR LF. Cutting at the line feed leaves the carriage return
    // in the text. Run 1 needs an EEPROM without a count from before, so rom.bin must not exist
    // when the run starts.
    EXPECT_EQ(rom.out.substr(0, rom.out.find('\n')), "24LC256 on I2C1, run 1\r");
    const std::string contents = e2e::readFile(e2e::tempPath("rom.bin"));
    // A 24LC256 holds 256 Kbit, which is 32768 bytes. The size is asserted before the first byte
    // is read.
    ASSERT_EQ(contents.size(), 32768u);
    EXPECT_EQ(contents[0], '\x01') << "the run counter";
}

TEST(BoardFileCli, TheDumpSaysWhatTheBoardJoinsToItsPins) {
    const std::string vcdPath = e2e::tempPath("parts.vcd");
    const e2e::ProcessResult r =
        e2e::runBoardsim({"--board", kBoard, "--for", "5ms", "--vcd", vcdPath, e2e::firmwareImage("dimmer_tone")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string vcd = e2e::readFile(vcdPath);
    // The comments stand between the timescale and the scope, ordered by pin. They use the ids and
    // pin roles of the board file.
    EXPECT_NE(vcd.find("$timescale 1 ns $end\n$comment PB5: LAMP signal $end\n$comment PB6: BUZZ signal $end\n"
                       "$comment PB7: ALARM signal $end\n$comment PE4: BTN contact $end\n$scope module board $end\n"),
              std::string::npos)
        << vcd;
    // The identifiers count up from '!' for PA0, eight pins to a port. PB5 is number 13, and '!'
    // (33) plus 13 is '.' (46). Parts on the pins must not shift this numbering.
    EXPECT_NE(vcd.find("$var wire 1 . PB5 $end"), std::string::npos) << "the pins' wires as ever";
    EXPECT_EQ(vcd.find("signal $end\n$upscope"), std::string::npos) << "no other names of the wires";
}

}  // namespace
