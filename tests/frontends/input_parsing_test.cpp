// What the user hands boardsim: durations, escapes, the command line and the prefix-key commands.
#include <gtest/gtest.h>

#include <variant>

#include "sim/frontends/duration.h"
#include "sim/frontends/escapes.h"
#include "sim/frontends/key_commands.h"
#include "sim/frontends/options.h"

namespace sim::front {
namespace {

// Expected values are whole picoseconds, so any rounding through floating point would show. The
// table touches both ends of the accepted range: 0.001ns is 1 ps, the finest step, and 1000000s is
// 10^18 ps, which still fits a 64-bit integer. Digits may be missing on one side of the point, as
// in 1.ms and .5us, but not on both.
TEST(Duration, ParsesNumberAndUnitExactly) {
    const struct {
        const char* text;
        std::uint64_t picoseconds;
    } cases[] = {
        {"3s", 3'000'000'000'000},
        {"2.5s", 2'500'000'000'000},
        {"250ms", 250'000'000'000},
        {"0.5ms", 500'000'000},
        {"10us", 10'000'000},
        {"1000ns", 1'000'000},
        {"32ns", 32'000},
        {"31ns", 31'000},    // no clock's cycle rounds it
        {"12.5ns", 12'500},  // a cycle at 80 MHz
        {"93.75ns", 93'750},
        {"0.001ns", 1},
        {"1.0000000625s", 1'000'000'062'500},
        {"0s", 0},
        {"1.ms", 1'000'000'000},
        {".5us", 500'000},
        {"1000000s", 1'000'000'000'000'000'000},
    };
    for (const auto& c : cases) {
        // The exact form keeps the user's spelling beside the time, so 1000ns stays "1000ns"
        // although formatTime would write 1us. parseDuration must give the same time without the
        // text.
        const Duration d = parseExactDuration(c.text);
        EXPECT_EQ(d.time, picoseconds(c.picoseconds)) << c.text;
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(parseDuration(c.text), picoseconds(c.picoseconds)) << c.text;
    }
}

TEST(Duration, RejectsWhatIsNotADuration) {
    // strtod would read the number in infs, nanms, 0x10ms and 1e300s, so these guard against a
    // parser that leans on it. The last three only just miss the limits: 1000001s is one second
    // over the longest, 0.0001ns is a tenth of a picosecond, and 1.0000000000001s has 13 decimals
    // where the 12th is a picosecond.
    for (const char* text : {"", "3", "s", "ms", "3 s", "-1s", "+1s", "1e3ms", "abc", "3sec", "1.2.3s", "1e300s",
                             "0x10ms", "infs", "nanms", ".s", "1000001s", "0.0001ns", "1.0000000000001s"}) {
        try {
            parseDuration(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::invalid_argument& e) {
            // The quotes belong to the searched text: without them a short input such as s would
            // match a letter anywhere in the message.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + text + "'"), std::string::npos) << e.what();
        }
    }
}

// These inputs do have a number and a unit, so the general hint about the format would not help
// the user; the message has to name the particular rule that was broken.
TEST(Duration, TellsWhyItRefuses) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"1.0000000000001s", "finer than a picosecond"},
        {"1000001s", "too long"},
        {"-1s", "without a sign"},
    };
    for (const auto& c : cases) {
        try {
            parseDuration(c.text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

// The unit is the largest one in which the value is at least 1, with trailing zeros dropped:
// 1'062'500 ps becomes 1.0625us, while 100 ms stays 100ms and does not become 0.1s. Below a
// nanosecond there is no smaller unit, so 1 ps is 0.001ns. Zero is written as 0s.
TEST(Duration, FormatsMomentsExactly) {
    const struct {
        Time at;
        const char* text;
    } cases[] = {
        {{}, "0s"},
        {picoseconds(1), "0.001ns"},
        {picoseconds(12'500), "12.5ns"},
        {picoseconds(62'500), "62.5ns"},
        {microseconds(1), "1us"},
        {picoseconds(1'062'500), "1.0625us"},
        {milliseconds(250), "250ms"},
        {picoseconds(1'000'000'062'500), "1.0000000625s"},
        {milliseconds(1500), "1.5s"},
        {milliseconds(100), "100ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTime(c.at), c.text) << c.at;
    // Formatted text must be valid input again: 1250 ms is written as 1.25s and read back to the
    // same time.
    EXPECT_EQ(parseDuration(formatTime(milliseconds(1250))), milliseconds(1250));
}

TEST(Escapes, ResolvesEachEscape) {
    EXPECT_EQ(unescape(R"(color red\r)"), "color red\r");
    EXPECT_EQ(unescape(R"(\n\t\\\")"), "\n\t\\\"");
    EXPECT_EQ(unescape(R"(\x41\x1b\xff)"), "A\x1b\xff");
    // The expected string is built by length because a "\0" literal would convert to an empty
    // std::string, and the result must hold one zero byte.
    EXPECT_EQ(unescape(R"(\x00)"), std::string(1, '\0'));
    EXPECT_EQ(unescape("plain"), "plain");
}

TEST(Escapes, RejectsBadEscapes) {
    // In order: an unknown letter, one hex digit instead of two, a first digit that is not hex, no
    // digits at all, and a backslash with nothing after it.
    for (const char* text : {R"(\q)", R"(\x4)", R"(\xg1)", R"(\x)", "trailing\\"})
        EXPECT_THROW(unescape(text), std::invalid_argument) << text;
}

TEST(Options, BatchAndInteractiveForms) {
    // --state is followed by another option here, so it takes no file. The value of --type is
    // unescaped, which turns the four characters ab\r into three bytes. A value may follow its
    // option as the next argument or after an equals sign, as --vcd shows.
    const Options batch = parseOptions({"--for", "3s", "--state", "--type", R"(ab\r)", "--vcd=pins.vcd", "app.elf"});
    EXPECT_EQ(batch.image, "app.elf");
    EXPECT_EQ(batch.runFor, parseDuration("3s"));
    EXPECT_TRUE(batch.state);
    EXPECT_EQ(batch.typed, "ab\r");
    EXPECT_EQ(batch.vcd, "pins.vcd");
    EXPECT_TRUE(batch.batch());

    const Options interactive = parseOptions({"app.elf", "--speed", "2.5", "--fast"});
    // Without --for this run is interactive; --speed and --fast do not make it a batch.
    EXPECT_FALSE(interactive.batch());
    EXPECT_DOUBLE_EQ(interactive.speed, 2.5);
    EXPECT_TRUE(interactive.fast);

    EXPECT_EQ(parseOptions({"--script", "s.scn", "a.elf"}).script, "s.scn");
    // Repeated --type options add up in the order given; the last one does not replace the others.
    EXPECT_EQ(parseOptions({"--type", "a", "--type", "b", "x.elf"}).typed, "ab");
    // Help and version are accepted without an image, although other command lines without one are
    // refused with "no image given".
    EXPECT_TRUE(parseOptions({"--help"}).help);
    EXPECT_TRUE(parseOptions({"--version"}).version);
    EXPECT_EQ(parseOptions({"--serial", "pty", "a.elf"}).serial, Options::Serial::Pty);
    EXPECT_EQ(parseOptions({"a.elf"}).serial, Options::Serial::Terminal);
    // After -- nothing is read as an option, so an image may have a name that begins with dashes.
    EXPECT_EQ(parseOptions({"--", "--for"}).image, "--for");
    const Options kept = parseOptions({"--flash-file", "b.flash", "--eeprom-file=b.eeprom", "a.elf"});
    EXPECT_EQ(kept.flashFile, "b.flash");
    EXPECT_EQ(kept.eepromFile, "b.eeprom");
}

// The argument after --state is its file only when another one names the image.
TEST(Options, StateFileOrImage) {
    // With --state a.elf as the only plain argument, a.elf is the image and stateFile stays empty.
    // With s.json and a.elf both present, the one right after --state is the file, even if the
    // image came earlier. The form --state=a.json leaves no doubt, and a -- after --state keeps
    // the next argument from being taken as its file.
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> stateFile;
        std::string image;
    } cases[] = {
        {{"--for", "1s", "--state", "a.elf"}, std::nullopt, "a.elf"},
        {{"--state", "a.elf", "--for", "1s"}, std::nullopt, "a.elf"},
        {{"--for", "1s", "--state", "s.json", "a.elf"}, "s.json", "a.elf"},
        {{"a.elf", "--for", "1s", "--state", "s.json"}, "s.json", "a.elf"},
        {{"--for", "1s", "--state=a.json", "a.elf"}, "a.json", "a.elf"},
        {{"--for", "1s", "--state", "--", "a.elf"}, std::nullopt, "a.elf"},
    };
    for (const auto& c : cases) {
        const Options o = parseOptions(c.args);
        // The state flag is set in each case; an empty stateFile only means that no file was
        // named.
        EXPECT_TRUE(o.state);
        EXPECT_EQ(o.stateFile, c.stateFile) << c.args[0];
        EXPECT_EQ(o.image, c.image);
    }
}

// The serial parts the options add, as the board's wiring gets them.
TEST(Options, SerialPortsAndTheEepromBecomeTheBoardsParts) {
    // UART names are read without regard to case. Four --serial options give three serial ports,
    // because the one for UART0 sets the console's own mode and adds no port.
    const Options o = parseOptions({"--serial", "uart1=pty", "--serial", "UART2=file:out.txt", "--serial",
                                    "UART3=UART7", "--i2c-eeprom", "I2C0=e.bin", "--serial", "UART0=pty", "a.elf"});
    EXPECT_EQ(o.serial, Options::Serial::Pty) << "UART0=pty is the console's pty";
    ASSERT_EQ(o.serialPorts.size(), 3u);
    EXPECT_EQ(o.serialPorts[0].kind, Options::SerialPort::Kind::Pty);
    EXPECT_EQ(o.serialPorts[1].kind, Options::SerialPort::Kind::File);
    EXPECT_EQ(o.serialPorts[1].file, "out.txt");
    EXPECT_EQ(o.serialPorts[2].kind, Options::SerialPort::Kind::Cable);
    const WiringOptions w = o.wiring();
    // A cable joins two UARTs, so wiring() puts it in a list of its own as the pair 3 and 7, while
    // the pty and the file become terminals. In a terminal the flag is true for the pty and the
    // path is filled for the file.
    EXPECT_EQ(w.terminals, (std::vector<WiringOptions::Terminal>{{1, true, ""}, {2, false, "out.txt"}}));
    EXPECT_EQ(w.cables, (std::vector<std::pair<unsigned, unsigned>>{{3, 7}}));
    // ASSERT stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(w.eeprom);
    EXPECT_EQ(w.eeprom->module, 0u);
    EXPECT_EQ(w.eeprom->file, "e.bin");
    EXPECT_FALSE(parseOptions({"--i2c-eeprom", "I2C3", "a.elf"}).wiring().eeprom->file.size()) << "no file";
    EXPECT_NO_THROW(parseOptions({"--web", "--serial", "UART1=pty", "a.elf"})) << "another UART's pty with --web";
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
    // Both ends of a cable count as used, so UART4=UART5 followed by UART5=file:x gives UART5
    // twice. In --state a.elf a.elf the first name is the state file and the second the image,
    // hence the overwrite error. In --state a.elf without --for, a.elf is the image and what fails
    // is the missing batch run.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus", "a.elf"}, "unknown option --bogus"},
        {{"--for", "3", "a.elf"}, "bad duration '3'"},
        {{"--for", "soon", "a.elf"}, "bad duration 'soon'"},
        {{"a.elf", "--for"}, "option --for needs a value"},
        {{"--speed", "0", "a.elf"}, "bad speed '0'"},
        {{"--speed", "1e-300", "a.elf"}, "bad speed '1e-300'"},
        {{"--speed", "inf", "a.elf"}, "bad speed 'inf'"},
        {{"--type", R"(\q)", "a.elf"}, "unknown escape \\q"},
        {{"--fast=yes", "a.elf"}, "option --fast takes no value"},
        {{"--serial", "tcp", "a.elf"}, "unknown --serial 'tcp' (pty, UARTn=pty, UARTn=file:PATH or UARTn=UARTm)"},
        {{"--serial", "UART8=pty", "a.elf"}, "unknown --serial 'UART8=pty'"},
        {{"--serial", "UART1=tcp", "a.elf"}, "unknown --serial 'UART1=tcp'"},
        {{"--serial", "UART1=file:", "a.elf"}, "no file after file:"},
        {{"--serial", "UART0=UART1", "a.elf"}, "UART0 is the console"},
        {{"--serial", "UART2=UART0", "a.elf"}, "UART0 is the console, which no cable can join"},
        {{"--serial", "UART3=UART3", "a.elf"}, "a cable needs two UARTs"},
        {{"--serial", "UART1=pty", "--serial", "UART2=UART1", "a.elf"}, "UART1 is given twice"},
        {{"--serial", "UART4=UART5", "--serial", "UART5=file:x", "a.elf"}, "UART5 is given twice"},
        {{"--i2c-eeprom", "I2C4", "a.elf"}, "unknown --i2c-eeprom 'I2C4'"},
        {{"--i2c-eeprom", "I2C1=", "a.elf"}, "no file after ="},
        {{"--i2c-eeprom", "I2C1", "--i2c-eeprom", "I2C2", "a.elf"}, "the board takes one EEPROM"},
        {{"--for", "1s", "--state", "a.elf", "a.elf"}, "--state would overwrite the image a.elf"},
        {{"--for", "1s", "a.elf", "b.elf", "c.elf"}, "more than one image given: a.elf and b.elf"},
        {{"--for", "1s", "a.elf", "--", "--b"}, "more than one image given: a.elf and --b"},
        {{"a.elf", "b.elf"}, "more than one image given"},
        {{"--for", "1s"}, "no image given"},
        {{"--state", "a.elf"}, "--state needs a batch run"},
        {{"--flash-file", "", "a.elf"}, "option --flash-file needs a file name"},
        {{"--flash-file", "m", "--eeprom-file", "m", "a.elf"}, "name the same file"},
    };
    for (const auto& c : cases) {
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "accepted " << c.args.front();
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(KeyCommands, PrefixKeySelectsSimulatorAndDeviceCommands) {
    using Takes = KeyBinding::Takes;
    // The bindings cover the three ways a device key can take input: 1 and 2 give their command at
    // once, k waits for one more key, and g collects a line up to the carriage return.
    KeyCommands keys({{'1', Takes::Nothing}, {'2', Takes::Nothing}, {'g', Takes::Line}, {'k', Takes::Character}});
    // std::get throws when the command is of another kind, so these helpers check the kind as well
    // as the content.
    const auto typed = [](const Command& c) { return std::get<TypeBytes>(c).bytes; };
    const auto device = [](const Command& c) { return std::get<DeviceCommand>(c); };
    EXPECT_EQ(typed(keys.feed('a')), "a");
    // std::monostate means the byte was taken but leads to no command yet. The parser keeps its
    // state between calls, so the order of the feeds below matters.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(keys.feed(kPrefixKey)));
    EXPECT_EQ(device(keys.feed('1')).key, '1');
    keys.feed(kPrefixKey);
    EXPECT_EQ(device(keys.feed('2')).key, '2');
    keys.feed(kPrefixKey);
    // Pressing the prefix key twice types the prefix byte itself, which otherwise could not reach
    // the board.
    EXPECT_EQ(typed(keys.feed(kPrefixKey)), std::string(1, kPrefixKey));
    EXPECT_EQ(typed(keys.feed('1')), "1");  // back to typing after a command
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(keys.feed('g')));
    // The line grows to "PB0 lox", DEL removes the x, and w makes it "PB0 low". The carriage
    // return fed next ends the line and is not part of the argument.
    for (const char c : std::string("PB0 lox\x7fw")) EXPECT_TRUE(std::holds_alternative<std::monostate>(keys.feed(c)));
    const DeviceCommand pin = device(keys.feed('\r'));
    EXPECT_EQ(pin.key, 'g');
    EXPECT_EQ(pin.argument, "PB0 low") << "backspace takes back a character";
    EXPECT_EQ(typed(keys.feed('x')), "x");
    keys.feed(kPrefixKey);
    // No device key is bound to x, so after the prefix it shows the help; without the prefix, as
    // just above, it is plain typing.
    EXPECT_TRUE(std::holds_alternative<ShowHelp>(keys.feed('x')));
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<Quit>(keys.feed('q')));
    keys.feed(kPrefixKey);
    EXPECT_EQ(typed(keys.feed('c')), std::string(1, kCtrlC));
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<TogglePause>(keys.feed('p')));
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<ResetBoard>(keys.feed('r')));
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(keys.feed('k')));
    EXPECT_EQ(device(keys.feed('#')).argument, "#") << "a key that takes the next key";
}

// What the keys typed while a device's key waits for its line (or character) lead to: the
// commands given, in order, and the bytes typed to the board, with the line still waiting.
TEST(KeyCommands, EscapeCancelsAndThePrefixStartsANewCommandInsideALine) {
    using Takes = KeyBinding::Takes;
    // An Escape byte may be the Escape key or the start of an arrow key's sequence, and the end of
    // a read tells them apart. In amb, Escape, |, x the read ends after Escape, so it stands alone
    // and x is typed. In Escape [ A the rest comes in the same read and is swallowed.
    const struct {
        std::string keys;  // after Ctrl-A t; '|' marks the end of one read of the keyboard
        std::string commands;
        std::string typed;
        std::string waiting;  // what the line holds at the end; "-" for no line waiting
    } cases[] = {
        {"ambient 20C\r", "t:ambient 20C", "", "-"},
        {"ambX\x7f\x08\r", "t:am", "", "-"},  // DEL and BS both erase
        {"amb\x1b|x", "", "x", "-"},          // Escape cancels; what follows is typed
        {"amb\x1b[A|x", "", "x", "-"},        // so does an arrow key, sequence and all
        {"amb\x1bOA|y", "", "y", "-"},
        {"amb\x1b[1;5C|z", "", "z", "-"},  // parameters up to the final byte
        {"amb\x01q", "quit", "", "-"},     // Ctrl-A q quits
        {"amb\x01h", "help", "", "-"},     // Ctrl-A h helps, not typed into the line
        {"amb\x01t+\r", "t:+", "", "-"},   // a new line replaces the one dropped
        {"amb", "", "", "amb"},
    };
    for (const auto& c : cases) {
        // Each case gets a new parser, already waiting for the line of t, so nothing carries over
        // from the case before.
        KeyCommands keys({{'t', Takes::Line}});
        keys.feed(kPrefixKey);
        keys.feed('t');
        std::string commands, typed;
        for (const char byte : c.keys) {
            // The mark is not fed as a key, so no case in this table can type a '|'.
            if (byte == '|') {
                keys.endOfInput();
                continue;
            }
            // The command needs a name because the std::get_if pointers below point into it.
            const Command command = keys.feed(byte);
            if (const auto* t = std::get_if<TypeBytes>(&command)) typed += t->bytes;
            if (const auto* d = std::get_if<DeviceCommand>(&command))
                commands += std::string(1, d->key) + ":" + d->argument;
            if (std::holds_alternative<Quit>(command)) commands += "quit";
            if (std::holds_alternative<ShowHelp>(command)) commands += "help";
        }
        EXPECT_EQ(commands, c.commands) << c.keys;
        EXPECT_EQ(typed, c.typed) << c.keys;
        // The dash tells a line that is not waiting from one that waits but is still empty.
        EXPECT_EQ(keys.pending() ? keys.pending()->argument : "-", c.waiting) << c.keys;
    }
}

TEST(KeyCommands, TheBackspaceKeySendsTheChosenByte) {
    // DEL is replaced by the chosen byte, while the BS byte passes unchanged under either choice.
    for (const char backspace : {kBackspaceByte, kDeleteByte}) {
        KeyCommands keys({}, backspace);
        EXPECT_EQ(std::get<TypeBytes>(keys.feed(kDeleteByte)).bytes, std::string(1, backspace));
        EXPECT_EQ(std::get<TypeBytes>(keys.feed(kBackspaceByte)).bytes, std::string(1, kBackspaceByte));
    }
}

}  // namespace
}  // namespace sim::front
