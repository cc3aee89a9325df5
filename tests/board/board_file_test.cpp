// Board files: the default one is the board as it ships, a part's line becomes its device, and a
// bad file is refused with one message naming the file, the line and the field.
#include "sim/board/board_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/board/board.h"
#include "sim/board/default_board.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/json/json_tree.h"
#include "sim/peripherals/uart/uart.h"

namespace sim {
namespace {

// Parses board descriptions and checks the Wiring they give, builds a Board where nets and devices
// matter, and compares the wording of refusals. Text goes through parseBoardFile; withOptions then
// adds the command line's parts to a parsed Wiring, while boardWiring gives the default board with
// the options already applied. Refusals of a file are caught as BoardFileError, clashes with
// options as std::invalid_argument. Wires are compared as one string, such as "scl=PD0/3+up", so
// that terminal, pin, function number and pull show up together in a mismatch. The last test
// checks the line numbers that the JSON tree gives to its values.
std::string wiresOf(const Part& part) {
    std::string text;
    for (const Wire& w : part.wires)
        text += (text.empty() ? "" : " ") + w.terminal + "=" + w.pin.name() +
                (w.function ? "/" + std::to_string(w.function) : "") + (w.pulledUp ? "+up" : "") +
                (w.pulledDown ? "+down" : "");
    return text;
}

TEST(BoardFile, TheDefaultFileIsTheBoardAsItShips) {
    const Wiring wiring = boardWiring();
    EXPECT_EQ(wiring.name, "EK-TM4C123GXL");
    // The rows are matched to the parts by position, so the order of parts in the default file
    // counts as well as their content. A key or address of 0 stands for a part that has none.
    const struct {
        const char* name;
        const char* type;
        const char* wires;
        char key;
        std::uint8_t address;
        bool onBoard;
    } expected[] = {
        {"RGB LED", "rgb-led", "red=PF1 blue=PF2 green=PF3", 0, 0, true},
        {"SW1", "push-button", "contact=PF4", '1', 0, true},
        {"SW2", "push-button", "contact=PF0", '2', 0, true},
        {"console", "serial-console", "tx=PA0/1 rx=PA1/1", 0, 0, true},
        {"keypad", "keypad", "row0=PE0 row1=PE1 row2=PE2 row3=PE3 col0=PC4 col1=PC5 col2=PC6 col3=PC7", 0, 0, false},
        {"display", "seven-segment",
         "a=PB0 b=PB1 c=PB2 d=PB3 e=PB4 f=PB5 g=PB6 dp=PB7 digit0=PA4 digit1=PA5 digit2=PA6 digit3=PA7", 0, 0, false},
        {"sensor", "mlx90640", "scl=PD0/3+up sda=PD1/3+up", 0, 0x33, false},
        {"pins", "pin-probe", "", 0, 0, false},
    };
    // An ASSERT, because the loop indexes wiring.parts by the table's size and would read past the
    // end if the file gave fewer parts.
    ASSERT_EQ(wiring.parts.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Part& part = wiring.parts[i];
        SCOPED_TRACE(part.name);
        EXPECT_EQ(part.name, expected[i].name);
        EXPECT_EQ(part.type, expected[i].type);
        EXPECT_EQ(wiresOf(part), expected[i].wires);
        EXPECT_EQ(part.settings.key, expected[i].key);
        EXPECT_EQ(part.settings.address, expected[i].address);
        EXPECT_EQ(part.onBoard, expected[i].onBoard);
    }
    const auto& sw1 = wiring.parts[1].settings.values;
    EXPECT_EQ(sw1.size(), 1u) << "its key in its own field, \"to\" by name";
    EXPECT_EQ(wiring.parts[1].settings.choice("to"), "ground");
    ASSERT_EQ(wiring.links.size(), 2u);
    EXPECT_EQ(wiring.links[0].name, "R9");
    // The two pin names are run together so that one comparison fixes both ends and their order:
    // PB6 then PD0 gives "PB6PD0".
    EXPECT_EQ(wiring.links[0].a.name() + wiring.links[0].b.name(), "PB6PD0");
    EXPECT_EQ(wiring.links[1].name, "R10");
    EXPECT_EQ(wiring.links[1].a.name() + wiring.links[1].b.name(), "PB7PD1");
    EXPECT_TRUE(boardWiring({.links = false}).links.empty()) << "--no-links takes them off";
}

// The pins are chosen so that a reading on one shows what was done on another. W1 joins PE4 to
// PE5, and the button "up" with its pull-down sits on PE4, so its effects can be read from PE5.
// The button "plain" is on PB0 with neither key nor pull.
TEST(BoardFile, ThePartsOfAFileAreTheBoardsDevicesOnTheirPins) {
    const Wiring wiring = parseBoardFile(R"({
      "board": "breadboard",
      // a comment, as a hand-written file may have
      "links": [{"id": "W1", "join": ["PE4", "PE5"]}, {"id": "W2", "join": ["PB0", "PB1"], "fitted": false}],
      "parts": [
        {"id": "up", "type": "push-button", "pins": {"contact": {"pin": "PE4", "pull": "down"}},
         "settings": {"to": "3.3V", "key": "u"}},
        {"id": "plain", "type": "push-button", "pins": {"contact": "PB0"}}
      ]
    })",
                                         "bread.json");
    EXPECT_EQ(wiring.name, "breadboard");
    ASSERT_EQ(wiring.links.size(), 1u) << "a link not fitted is not on the board";
    Board board(wiring);
    // Compares addresses, not levels: a fitted link leaves both pins on the very same net object,
    // so whatever is attached to one end acts on the other.
    EXPECT_EQ(&board.net({'E', 4}), &board.net({'E', 5}));
    EXPECT_EQ(board.net({'E', 5}).level(), Level::Low) << "the pull-down resistor";
    auto& up = board.device<PushSwitch>("up");
    EXPECT_EQ(up.keys().at(0).key, 'u');
    // Closes the contact to 3.3V. The pull-down gave Low just before, so the High that follows
    // shows the contact winning over the resistor, and doing so through the link.
    up.press();
    EXPECT_EQ(board.net({'E', 5}).level(), Level::High) << "a contact to the supply";
    EXPECT_TRUE(board.device<PushSwitch>("plain").keys().empty()) << "no key given, none taken";
    EXPECT_EQ(board.net({'B', 0}).level(), Level::Floating) << "no pull on its line";
    // The file above lists just the two buttons, yet the built board ends with the probe, which is
    // why other tests count added parts back from the end.
    EXPECT_EQ(board.devices().back()->name(), "pins") << "the pin probe on every board";
}

TEST(BoardFile, AnalogAddsItsPartsBeforeTheProbeWhereTheBoardLeavesRoom) {
    const Wiring analog = boardWiring({.analog = true});
    std::vector<std::string> last;
    // Looks at the last three parts only: the two that the option adds, then the probe. Counting
    // from the end keeps the check independent of how many parts the default board has before
    // them.
    for (auto part = analog.parts.end() - 3; part != analog.parts.end(); ++part)
        last.push_back(part->name + ":" + part->type + ":" + wiresOf(*part));
    EXPECT_EQ(last, (std::vector<std::string>{"POT1:potentiometer:wiper=PE5", "V1:voltage-source:output=PE4",
                                              "pins:pin-probe:"}));
    // The LED takes PE4, the pin V1 needs, while PE5 stays free for POT1. The refusal must
    // therefore be about V1 and name LAMP as the part in its way.
    const Wiring taken =
        parseBoardFile(R"({"parts": [{"id": "LAMP", "type": "led", "pins": {"signal": "PE4"}}]})", "taken.json");
    try {
        withOptions(taken, {.analog = true});
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
        // The whole message is compared here, unlike the tables of refusals further down, which
        // check only how a message starts.
        EXPECT_STREQ(e.what(), "--analog adds V1 on PE4 (key v), which this board's LAMP is in the way of");
    }
    // Under --analog the added potentiometer takes the key o. A potentiometer that the file itself
    // describes goes by the file's settings, so this one answers to n.
    const Wiring own = parseBoardFile(R"({"parts": [
        {"id": "KNOB", "type": "potentiometer", "pins": {"wiper": "PE3"}, "settings": {"key": "n"}}]})",
                                      "knob.json");
    EXPECT_EQ(own.parts.at(0).settings.key, 'n');
}

TEST(BoardFile, SerialOptionsAddTheirPartsWhereNothingDrivesAgainstThem) {
    // One call asks for all three kinds of serial part. They come out in a fixed order, terminal,
    // cable, EEPROM, then the probe, and the checks below rely on it when they count back from the
    // end.
    const Wiring added = boardWiring(
        {.terminals = {{.uart = 1, .pty = true}}, .cables = {{2, 3}}, .eeprom = WiringOptions::Eeprom{0, "e.bin"}});
    std::vector<std::string> last;
    for (auto part = added.parts.end() - 4; part != added.parts.end(); ++part)
        last.push_back(part->name + ":" + part->type + ":" + wiresOf(*part));
    // The names tx and rx are seen from different sides. The terminal's tx is its own output and
    // so joins PB0, the chip's receive pin for UART1. The cable's a_tx is the chip's transmit pin
    // PD7 and its a_rx the receive pin PD6. The /1 and /3 are the pin function numbers that
    // wiresOf appends.
    EXPECT_EQ(last,
              (std::vector<std::string>{"UART1:serial-terminal:tx=PB0/1 rx=PB1/1",
                                        "cable_UART2_UART3:serial-cable:a_tx=PD7/1 a_rx=PD6/1 b_tx=PC7/1 b_rx=PC6/1",
                                        "24LC256:i2c-eeprom:scl=PB2/3+up sda=PB3/3+up", "pins:pin-probe:"}));
    // Counting back from the end, -4 is the terminal and -2 the EEPROM, with the probe at -1. An
    // option that adds another part shifts these offsets.
    EXPECT_TRUE(added.parts.end()[-4].settings.flag("pty"));
    EXPECT_EQ(added.parts.end()[-2].settings.file, "e.bin");

    // Each row clashes in its own way. Names clash regardless of case, as uart1 does with UART1. A
    // button can pull a line against a transmitter. In the third row the button is on PF4, and W1
    // carries it to PD6, so the check has to look at the whole net and not just the pin. In the
    // last row UART5 is already "this board's" when --analog is tried, which shows that serial
    // parts go in before the analog ones.
    const struct {
        const char* what;
        const char* board;
        WiringOptions options;
        const char* message;
    } refused[] = {
        {"a part of the terminal's name",
         R"({"parts": [{"id": "uart1", "type": "led", "pins": {"signal": "PB5"}}]})",
         {.terminals = {{.uart = 1}}},
         "the board has a part uart1 already, where the options add UART1"},
        {"a button on the terminal's transmit line",
         R"({"parts": [{"id": "B1", "type": "push-button", "pins": {"contact": "PB0"}}]})",
         {.terminals = {{.uart = 1}}},
         "the options add UART1 tx on PB0, where this board's B1 contact could drive the line to the opposite level"},
        {"a link to a cable's receive line",
         R"({"links": [{"id": "W1", "join": ["PD6", "PF4"]}],
             "parts": [{"id": "B1", "type": "push-button", "pins": {"contact": "PF4"}}]})",
         {.cables = {{2, 3}}},
         "the options add cable_UART2_UART3 a_rx on PD6, where this board's B1 contact could drive the line"},
        {"--analog on UART5's pins",
         R"({"parts": []})",
         {.analog = true, .terminals = {{.uart = 5}}},
         "--analog adds POT1 on PE5 (key o), which this board's UART5 is in the way of"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            withOptions(parseBoardFile(c.board, "b.json"), c.options);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // rfind with position 0 can match only at the start of the string, so a result of 0
            // means the message begins with the expected text. Whatever follows is left unchecked,
            // but is printed on failure.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    EXPECT_NO_THROW(withOptions(boardWiring(), {.terminals = {{.uart = 1}}}))
        << "the display's segment on PB0 only reads the line";
}

// The serial parts of a file: their settings (a relative path from the file's folder), the
// chip signal a pin that carries two of a kind is given, and an optional terminal left out.
TEST(BoardFile, SerialPartsTakeTheirSettingsAndPinsFromTheFile) {
    // The last argument is the folder that relative paths start from, here "/boards". The types
    // have to be passed explicitly to reach it, although partTypes() is the board's usual set.
    // UART4's pins each carry signals of two UARTs, so its wires name the signal they mean.
    const Wiring wiring = parseBoardFile(R"({"parts": [
        {"id": "GPS", "type": "serial-terminal", "pins": {"tx": "PD6", "rx": "PD7"},
         "settings": {"line": "9600,7E1", "pty": true, "file": "logs/gps.txt"}},
        {"id": "UART4", "type": "serial-terminal",
         "pins": {"tx": {"pin": "PC4", "signal": "U4RX"}, "rx": {"pin": "PC5", "signal": "U4TX"}}},
        {"id": "ROM", "type": "i2c-eeprom", "pins": {"scl": {"pin": "PA6", "pull": "up"}, "sda": "PA7", "wp": "PB5"},
         "settings": {"address": 81, "file": "/var/rom.bin"}},
        {"id": "ROM2", "type": "i2c-eeprom", "pins": {"scl": "PB2", "sda": "PB3"}}]})",
                                         "serial.json", partTypes(), "/boards");
    // "logs/gps.txt" gains the folder and becomes "/boards/logs/gps.txt", while "/var/rom.bin" is
    // absolute and stays as written. The pull asked for on scl alone gives +up on that wire and
    // nothing on sda. The third row has a wp wire and the fourth leaves it out, which is accepted
    // because that terminal is optional.
    const struct {
        const char* wires;
        std::string file;
    } expected[] = {
        {"tx=PD6/1 rx=PD7/1", "/boards/logs/gps.txt"},
        {"tx=PC4/1 rx=PC5/1", ""},
        {"scl=PA6/3+up sda=PA7/3 wp=PB5", "/var/rom.bin"},
        {"scl=PB2/3 sda=PB3/3", ""},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(wiring.parts[i].name);
        EXPECT_EQ(wiresOf(wiring.parts[i]), expected[i].wires);
        EXPECT_EQ(wiring.parts[i].settings.file, expected[i].file);
    }
    const PartSettings& gps = wiring.parts[0].settings;
    EXPECT_EQ(gps.choice("line"), "9600,7E1");
    EXPECT_TRUE(gps.flag("pty"));
    // has() tells a setting that was left out from one that was given. For "line" this matters,
    // since no fallback fills it in, whereas flag("pty") on the next line can be read without the
    // file naming it.
    EXPECT_FALSE(wiring.parts[1].settings.has("line")) << "it takes the command line's";
    EXPECT_FALSE(wiring.parts[1].settings.flag("pty")) << "the fallback";
    // The file gives the address as the decimal number 81, as JSON has no hexadecimal numbers: 5 *
    // 16 + 1 = 81, which is 0x51.
    EXPECT_EQ(wiring.parts[2].settings.address, 0x51);

    Board board(wiring);
    EXPECT_EQ(board.device<SerialConsole>("GPS").line().text(), "9600,7E1");
    // The two lookups use different names that happen to be equal: the device is found by its id
    // in the file, the block by its name on the chip. The same address on both sides shows that
    // the signals U4RX and U4TX led the terminal to UART4 and not to UART1, which shares those
    // pins.
    EXPECT_EQ(&board.device<SerialConsole>("UART4").uart(), &board.chip.block<Uart>("UART4"));
}

// A part type with every kind of setting, for the cases the board's own types do not have.
std::unique_ptr<Device> buildNothing(const PartSite&) { return nullptr; }
// The meter's "range" has no fallback, so a file must give it, and it must lie within 0.5 to 30.
// "mode" falls back to "dc" and takes only the two listed words. Its builder returns no device,
// which is enough because the tests using this list stop at parsing; a Board made from a meter
// would need a real one.
const std::vector<PartType> kFixtureTypes{
    {"meter",
     {{"in"}},
     {{"range", SettingType::Kind::Number, "its full scale in volts", std::nullopt, {}, 0.5, 30},
      {"mode", SettingType::Kind::Choice, "what it measures", "dc", {"dc", "ac"}}},
     buildNothing},
};

TEST(BoardFile, SettingsComeWithTheirKindsAndFallbacks) {
    // Here the fixture list replaces the board's own types instead of joining them, so the meter
    // is the only type this file could name.
    const Wiring wiring = parseBoardFile(
        R"({"parts": [{"id": "V1", "type": "meter", "pins": {"in": "PB5"}, "settings": {"range": 3.3}}]})", "m.json",
        kFixtureTypes);
    const PartSettings& s = wiring.parts.at(0).settings;
    EXPECT_DOUBLE_EQ(s.number("range"), 3.3);
    EXPECT_EQ(s.choice("mode"), "dc") << "the fallback";
    EXPECT_TRUE(s.is("mode", "dc"));
    // Asking is() about a setting that is a number gives false and does not throw. choice() with a
    // name the part has no setting for does throw, as the next line checks.
    EXPECT_FALSE(s.is("range", "dc"));
    EXPECT_THROW(s.choice("colour"), std::out_of_range);
}

// Every expected message has the same shape: file name, line, path of the field, then what is
// wrong with it. Paths count from zero, so parts[1] is the second part, while lines count from
// one.
TEST(BoardFile, ABadFileGetsOneMessageNamingItsLineAndField) {
    // The line breaks inside the raw strings are part of the test: rewrapping a row changes the
    // line its message must name. In "two outputs on one net" the contact is on the fourth line,
    // hence bad.json:4. Something missing is reported at the object that lacks it, so an absent
    // "range" gives the part's line and an absent terminal the line of "pins". A push-button
    // without a "to" setting closes to ground, which is what makes "down" and "up" opposites.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"not JSON", "{\n  \"parts\": [\n}", "bad.json:3: not JSON: syntax error"},
        {"not an object", "[]", "bad.json:1: a list where an object is wanted"},
        {"a field given twice", "{\"parts\": [],\n \"parts\": []}",
         "bad.json:2: not JSON: the field \"parts\" is given twice"},
        {"nested too deeply", std::string(100, '['), "bad.json:1: not JSON: the values are nested too deeply"},
        {"unknown field", "{\"parts\": [],\n \"wires\": []}",
         "bad.json:2: wires: unknown field (board, links or parts)"},
        {"no parts", "{\n}", "bad.json:1: parts: missing"},
        {"unknown part type", R"({"parts": [
           {"id": "T1", "type": "thermocouple"}]})",
         "bad.json:2: parts[0].type: unknown part type \"thermocouple\" (rgb-led, push-button"},
        {"pin that does not exist", R"({"parts": [{"id": "B", "type": "push-button",
           "pins": {"contact": "PF5"}}]})",
         "bad.json:2: parts[0].pins.contact: \"PF5\" is no pin of the chip (PA0-PA7"},
        {"pin that is no pin", R"({"parts": [{"id": "B", "type": "push-button", "pins": {"contact": "B5"}}]})",
         "bad.json:1: parts[0].pins.contact: \"B5\" is no pin of the chip"},
        {"two outputs on one net", R"({"parts": [
           {"id": "console", "type": "serial-console", "pins": {"tx": "PA0", "rx": "PA1"}},
           {"id": "B", "type": "push-button",
            "pins": {"contact": "PA0"}}]})",
         "bad.json:4: parts[1].pins.contact: B contact and console tx are both on PA0 and could drive it to opposite "
         "levels"},
        {"opposite contacts joined by a link", R"({"links": [{"id": "R9", "join": ["PB6", "PD0"]}], "parts": [
           {"id": "down", "type": "push-button", "pins": {"contact": "PB6"}},
           {"id": "up", "type": "push-button", "settings": {"to": "3.3V"}, "pins": {"contact": "PD0"}}]})",
         "bad.json:3: parts[1].pins.contact: up contact and down contact are both on PB6/PD0"},
        {"missing setting", R"({"parts": [{"id": "V1", "type": "meter",
           "pins": {"in": "PB5"}}]})",
         "bad.json:1: parts[0].settings.range: missing: its full scale in volts (a meter needs it)"},
        {"wrong value type", R"({"parts": [{"id": "V1", "type": "meter", "pins": {"in": "PB5"},
           "settings": {"range": "3.3V"}}]})",
         "bad.json:2: parts[0].settings.range: a string where a number is wanted (its full scale in volts)"},
        {"number out of range", R"({"parts": [{"id": "V1", "type": "meter", "pins": {"in": "PB5"},
           "settings": {"range": 100}}]})",
         "bad.json:2: parts[0].settings.range: out of its range, 0.5 to 30"},
        {"no such choice", R"({"parts": [{"id": "V1", "type": "meter", "pins": {"in": "PB5"},
           "settings": {"range": 5, "mode": "rms"}}]})",
         "bad.json:2: parts[0].settings.mode: \"rms\" is none of \"dc\" or \"ac\" (what it measures)"},
        {"unknown setting", R"({"parts": [{"id": "V1", "type": "meter", "pins": {"in": "PB5"},
           "settings": {"range": 5,
             "colour": "red"}}]})",
         "bad.json:3: parts[0].settings.colour: a meter has no such setting (range or mode)"},
        {"unknown terminal", R"({"parts": [{"id": "V1", "type": "meter", "settings": {"range": 5}, "pins": {"in": "PB5",
           "out": "PB6"}}]})",
         "bad.json:2: parts[0].pins.out: a meter has no such terminal (in)"},
        {"missing terminal", R"({"parts": [{"id": "V1", "type": "meter", "settings": {"range": 5},
           "pins": {}}]})",
         "bad.json:2: parts[0].pins.in: missing: the pin the in terminal joins"},
        {"no pins at all", R"({"parts": [{"id": "V1", "type": "meter", "settings": {"range": 5}}]})",
         "bad.json:1: parts[0].pins: missing: the pin each terminal joins (in)"},
        {"a bad pull", R"({"parts": [{"id": "V1", "type": "meter", "settings": {"range": 5},
           "pins": {"in": {"pin": "PB5", "pull": "sideways"}}}]})",
         "bad.json:2: parts[0].pins.in.pull: \"sideways\" is neither \"up\" nor \"down\""},
        {"two parts of one name", R"({"parts": [
           {"id": "V1", "type": "meter", "settings": {"range": 5}, "pins": {"in": "PB5"}},
           {"id": "v1", "type": "meter", "settings": {"range": 5}, "pins": {"in": "PB4"}}]})",
         "bad.json:3: parts[1].id: a second part named \"v1\" (parts[0].id is the first)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's meter beside the board's own types.
        std::vector<PartType> types(partTypes().begin(), partTypes().end());
        // The meter goes after the board's own types because the message for an unknown type lists
        // the types in order, and its row expects that list to begin with rgb-led and push-button.
        types.insert(types.end(), kFixtureTypes.begin(), kFixtureTypes.end());
        try {
            // The result is dropped, since only the exception matters. If nothing is thrown,
            // ADD_FAILURE records it without leaving the loop, so the remaining rows still run.
            parseBoardFile(c.text, "bad.json", types);
            ADD_FAILURE() << "accepted";
        } catch (const BoardFileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            // The prefix check above leaves the end of the message open, so this one covers the
            // full length: a line feed anywhere in it would break the rule of one line per error.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
        }
    }
}

TEST(BoardFile, PartsAreRefusedWhereTheBoardsOwnRulesForbidThem) {
    const auto part = [](const std::string& fields) {
        return R"({"parts": [{"id": "console", "type": "serial-console", "pins": {"tx": "PA0", "rx": "PA1"}},
                             {"id": "SW1", "type": "push-button", "pins": {"contact": "PF4"}, "settings": {"key": "1"}},
                             )" +
               fields + "]}";
    };
    // Some rows break more than one rule and so fix which is reported. The second serial-console
    // also shares PA0 and PA1 with the first, but the message is about its type. The keypad with
    // empty pins is refused for its key k, or for its name, before its missing pins are mentioned.
    // In the last row PB1 and PC5 are different pins that both carry UART1's transmit signal, so
    // the cable's ends are compared by block, not by pin.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a second of a type a board has one of",
         part(R"({"id": "other", "type": "serial-console", "pins": {"tx": "PA0", "rx": "PA1"}})"),
         "b.json:3: parts[2].type: a second serial-console: a board has one (console)"},
        {"the signal a terminal needs is not on its pin",
         part(R"({"id": "sensor", "type": "mlx90640", "pins": {"scl": "PB0", "sda": "PD1"}})"),
         "b.json:3: parts[2].pins.scl: PB0 carries no I2C#SCL signal (PB2, PD0, PA6 or PE4 do)"},
        {"a part's terminals on two blocks",
         part(R"({"id": "sensor", "type": "mlx90640", "pins": {"scl": "PB2", "sda": "PD1"}})"),
         "b.json:3: parts[2].pins.sda: PD1's I2C3SDA is on another block than the scl terminal's pin"},
        {"a key taken twice", part(R"({"id": "SW2", "type": "push-button", "pins": {"contact": "PF0"},
                                       "settings": {"key": "1"}})"),
         "b.json:4: parts[2].settings.key: \"1\" is already SW1's key"},
        {"a key a type takes", part(R"({"id": "SW2", "type": "push-button", "pins": {"contact": "PF0"},
                                        "settings": {"key": "k"}}, {"id": "keys", "type": "keypad", "pins": {}})"),
         "b.json:4: parts[3].type: a keypad takes the key k, already SW2's"},
        {"the simulator's key", part(R"({"id": "SW2", "type": "push-button", "pins": {"contact": "PF0"},
                                         "settings": {"key": "q"}})"),
         "b.json:4: parts[2].settings.key: \"q\" is the simulator's own key"},
        {"a key of two characters", part(R"({"id": "SW2", "type": "push-button", "pins": {"contact": "PF0"},
                                             "settings": {"key": "12"}})"),
         "b.json:4: parts[2].settings.key: \"12\": a key is one printable character"},
        {"an id scenario steps cannot name",
         part(R"({"id": "SW 2", "type": "push-button", "pins": {"contact": "PF0"}})"),
         "b.json:3: parts[2].id: \"SW 2\": an id is 1 to 32 letters, digits, '-' and '_' (a push-button goes by its "
         "id"},
        {"an id another type's state takes",
         part(R"({"id": "LED", "type": "push-button", "pins": {"contact": "PF0"}})"),
         "b.json:3: parts[2].id: \"LED\" is a word the state and scenario steps use for other parts"},
        {"the pin probe's name", part(R"({"id": "Pins", "type": "keypad", "pins": {}})"),
         "b.json:3: parts[2].id: \"Pins\" is the pin probe's, which every board has"},
        {"a bus address too high", part(R"({"id": "sensor", "type": "mlx90640", "settings": {"address": "0x80"},
                                            "pins": {"scl": "PD0", "sda": "PD1"}})"),
         "b.json:3: parts[2].settings.address: a 7-bit bus address is 0 to 127"},
        {"on_board not a flag",
         part(R"({"id": "SW2", "type": "push-button", "on_board": "yes", "pins": {"contact": "PF0"}})"),
         "b.json:3: parts[2].on_board: a string where true or false is wanted"},
        {"a link of three pins", R"({"links": [{"id": "R9",
                                        "join": ["PB6", "PD0", "PD1"]}], "parts": []})",
         "b.json:2: links[0].join: a link joins two pins, not 3"},
        {"a link from a pin to itself", R"({"links": [{"id": "R9", "join": ["PB6", "PB6"]}], "parts": []})",
         "b.json:1: links[0].join: a link joins two different pins"},
        {"a line setting no terminal has", part(R"({"id": "GPS", "type": "serial-terminal",
                                                    "pins": {"tx": "PD6", "rx": "PD7"}, "settings": {"line": "9600,9N1"}})"),
         "b.json:4: parts[2].settings.line: \"9600,9N1\": bad frame '9N1'"},
        {"a pseudo-terminal asked for in words", part(R"({"id": "GPS", "type": "serial-terminal",
                                                          "pins": {"tx": "PD6", "rx": "PD7"}, "settings": {"pty": "yes"}})"),
         "b.json:4: parts[2].settings.pty: a string where true or false is wanted"},
        {"an empty path", part(R"({"id": "ROM", "type": "i2c-eeprom", "pins": {"scl": "PB2", "sda": "PB3"},
                                   "settings": {"file": ""}})"),
         "b.json:4: parts[2].settings.file: an empty path"},
        {"a pin that carries two UARTs' signals", part(R"({"id": "T4", "type": "serial-terminal",
                                                           "pins": {"tx": "PC4", "rx": "PC5"}})"),
         "b.json:4: parts[2].pins.tx: PC4 carries U4RX or U1RX: name the one the part reaches, as "
         "{\"pin\": \"PC4\", \"signal\": \"U4RX\"}"},
        {"a signal the pin does not carry", part(R"({"id": "T4", "type": "serial-terminal",
             "pins": {"tx": {"pin": "PC4", "signal": "U3RX"}, "rx": "PC5"}})"),
         "b.json:4: parts[2].pins.tx.signal: \"U3RX\" is no U#RX signal of PC4 (U4RX or U1RX)"},
        {"a signal for a plain GPIO line", part(R"({"id": "SW2", "type": "push-button",
                                                    "pins": {"contact": {"pin": "PF0", "signal": "U1RTS"}}})"),
         "b.json:4: parts[2].pins.contact.signal: the contact terminal joins its pin as plain GPIO"},
        {"a cable's end on two UARTs", part(R"({"id": "cable", "type": "serial-cable",
             "pins": {"a_tx": "PB1", "a_rx": "PD6", "b_tx": "PC7", "b_rx": "PC6"}})"),
         "b.json:4: parts[2].pins.a_rx: PD6's U2RX is on another block than the a_tx terminal's pin: the terminals "
         "of one end reach one block"},
        {"a cable from a UART to itself", part(R"({"id": "cable", "type": "serial-cable",
             "pins": {"a_tx": "PB1", "a_rx": "PB0",
                      "b_tx": {"pin": "PC5", "signal": "U1TX"}, "b_rx": {"pin": "PC4", "signal": "U1RX"}}})"),
         "b.json:5: parts[2].pins.b_tx.pin: PC5 reaches the block the a_tx terminal's pin reaches: the two ends of a "
         "serial-cable reach two blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parseBoardFile(c.text, "b.json");
            ADD_FAILURE() << "accepted";
        } catch (const BoardFileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(BoardFile, AFileThatCannotBeReadIsABoardFileError) {
    EXPECT_THROW(loadBoardFile("/nonexistent/board.json"), BoardFileError);
    // This path exists and can be opened, but reading it would go on without end, so the refusal
    // has to come from the kind of file and not from a failed read.
    EXPECT_THROW(loadBoardFile("/dev/zero"), BoardFileError) << "not a regular file";
}

TEST(JsonTree, EachValueAndMemberKnowsItsLine) {
    const json::Value root = json::parseTree("{\n  \"a\": 12,\n  /* two\n     lines */ \"b\": [true,\r\n  \"x\"]\n}");
    EXPECT_EQ(root.line, 1);
    // Stops the test here if a member is missing, since the lines below index members directly.
    ASSERT_EQ(root.members.size(), 2u);
    EXPECT_EQ(root.members[0].line, 2);
    EXPECT_EQ(root.members[0].value.line, 2) << "a number ended by its line feed is on its own line";
    EXPECT_TRUE(root.members[0].value.whole);
    EXPECT_EQ(root.members[1].line, 4);
    EXPECT_EQ(root.find("b")->items.at(1).line, 5);
    // An absent name gives a null pointer and no exception, so a caller has to check the result
    // before using it.
    EXPECT_EQ(root.find("c"), nullptr);
    try {
        json::parseTree("{\"a\":\n\n  nul}");
        ADD_FAILURE() << "accepted";
    } catch (const json::SyntaxError& e) {
        EXPECT_EQ(e.line, 3);
        // The JSON library starts its own messages with a bracketed tag of this form. The tag must
        // not reach the text that is shown to the user.
        EXPECT_EQ(std::string(e.what()).find("[json.exception"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace sim
