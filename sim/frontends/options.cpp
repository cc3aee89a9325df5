/*
 * Turns the command line's arguments into an Options value, or throws UsageError with the message
 * for the user. parseOptions walks the arguments once from left to right, hands option values to a
 * small parser for their kind, and gathers the arguments left over in a list of files. What
 * depends on the whole command line, such as which file is the image and which options exclude
 * each other, is settled after that walk. Options::wiring restates the parsed serial ports and
 * EEPROM as WiringOptions.
 */
#include "sim/frontends/options.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "sim/frontends/duration.h"
#include "sim/frontends/escapes.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

// Slower than this, one slice of simulated time would take minutes of real time, and the wall-clock
// deadlines of a long session would no longer fit the clock's range.
constexpr double kSlowestSpeed = 0.001;

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "10x" gives 10 with end at the x and is refused, as is an empty text.
double parseSpeed(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "inf" and "nan" as numbers, and a NaN would get past the comparison with
    // kSlowestSpeed because that comes out false, so isfinite has to catch it. Zero and negative
    // speeds fall to the lower limit.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < kSlowestSpeed)
        throw UsageError("bad speed '" + shown(text) + "': expected a number of at least 0.001, e.g. --speed 10");
    return value;
}

constexpr unsigned kUarts = 8;
constexpr unsigned kI2cModules = 4;

// "UART3" or "uart3" as its number; nullopt for anything else.
std::optional<unsigned> moduleNumber(std::string_view text, std::string_view prefix, unsigned count) {
    // Just one character may follow the prefix, which refuses "UART" and "UART10" and keeps
    // text[i] below within the text.
    if (text.size() != prefix.size() + 1) return std::nullopt;
    // Only the typed text is raised to capitals, so the prefix has to be passed in capitals. The
    // cast is needed because toupper must not be given a negative char value.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return std::nullopt;
    const char digit = text.back();
    if (digit < '0' || digit >= static_cast<char>('0' + count)) return std::nullopt;
    return static_cast<unsigned>(digit - '0');
}

// --serial's value: "pty" (the console), or UARTn=pty, UARTn=file:PATH, UARTn=UARTm.
void parseSerial(const std::string& value, Options& o) {
    constexpr std::string_view kFile = "file:";
    const std::string usage = " (pty, UARTn=pty, UARTn=file:PATH or UARTn=UARTm)";
    if (value == "pty") {
        o.serial = Options::Serial::Pty;
        return;
    }
    // The first '=' splits the value, so a path after file: may hold more of them: UART2=file:a=b
    // gives the file a=b.
    const std::size_t equals = value.find('=');
    const std::optional<unsigned> uart = equals == std::string::npos
                                             ? std::nullopt
                                             : moduleNumber(std::string_view(value).substr(0, equals), "UART", kUarts);
    if (!uart) throw UsageError("unknown --serial '" + shown(value) + "'" + usage);
    const std::string kind = value.substr(equals + 1);
    // UART0=pty means the same as plain pty; UART0 never gets into serialPorts, so the search for
    // UARTs given twice need not consider it.
    if (*uart == 0) {
        if (kind != "pty") throw UsageError("--serial: UART0 is the console, which goes to the terminal or a pty");
        o.serial = Options::Serial::Pty;
        return;
    }
    Options::SerialPort port{*uart, Options::SerialPort::Kind::Pty, {}};
    if (kind.starts_with(kFile)) {
        port.kind = Options::SerialPort::Kind::File;
        port.file = kind.substr(kFile.size());
        if (port.file.empty()) throw UsageError("--serial " + shown(value) + ": no file after file:");
    } else if (const std::optional<unsigned> peer = moduleNumber(kind, "UART", kUarts)) {
        if (*peer == 0) throw UsageError("--serial: UART0 is the console, which no cable can join");
        if (*peer == *uart) throw UsageError("--serial " + shown(value) + ": a cable needs two UARTs");
        port.kind = Options::SerialPort::Kind::Cable;
        port.peer = *peer;
    } else if (kind != "pty") {
        throw UsageError("unknown --serial '" + shown(value) + "'" + usage);
    }
    // Each UART has one thing on its pins.
    const auto uarts = [](const Options::SerialPort& p) {
        return p.kind == Options::SerialPort::Kind::Cable ? std::vector<unsigned>{p.uart, p.peer}
                                                          : std::vector<unsigned>{p.uart};
    };
    // Both ends of a cable count as used: after UART1=UART2, UART2=pty is refused, and so is
    // repeating UART1=UART2. The port is added only once this check has passed.
    for (const Options::SerialPort& earlier : o.serialPorts)
        for (const unsigned used : uarts(earlier))
            for (const unsigned wanted : uarts(port))
                if (used == wanted)
                    throw UsageError("--serial " + shown(value) + ": UART" + std::to_string(used) + " is given twice");
    o.serialPorts.push_back(port);
}

// --i2c-eeprom's value: I2Cn, or I2Cn=FILE to keep its contents there.
WiringOptions::Eeprom parseEeprom(const std::string& value) {
    const std::size_t equals = value.find('=');
    // Without '=' equals is npos, and substr with that length takes the whole text, so I2C2 and
    // I2C2=FILE both reach moduleNumber as I2C2.
    const std::optional<unsigned> module = moduleNumber(std::string_view(value).substr(0, equals), "I2C", kI2cModules);
    if (!module) throw UsageError("unknown --i2c-eeprom '" + shown(value) + "' (I2Cn or I2Cn=FILE, n 0-3)");
    WiringOptions::Eeprom eeprom{*module, equals == std::string::npos ? std::string() : value.substr(equals + 1)};
    if (equals != std::string::npos && eeprom.file.empty())
        throw UsageError("--i2c-eeprom " + shown(value) + ": no file after =");
    return eeprom;
}

}  // namespace

// Pseudo-terminals and files both become terminals, told apart by the flag, with an empty file
// name for a pseudo-terminal; a cable becomes a pair of UART numbers. The console's own setting in
// serial is not passed on.
WiringOptions Options::wiring() const {
    WiringOptions w{.links = links, .analog = analog};
    for (const SerialPort& port : serialPorts) {
        if (port.kind == SerialPort::Kind::Cable)
            w.cables.emplace_back(port.uart, port.peer);
        else
            w.terminals.push_back({port.uart, port.kind == SerialPort::Kind::Pty, port.file});
    }
    w.eeprom = eeprom;
    return w;
}

// The literals join into one constant string that lives as long as the program, so the caller must
// not free it. Defaults and limits are written out by hand: a change to kSlowestSpeed, for one,
// has to be repeated here and in parseSpeed's message.
const char* usageText() {
    return "usage: boardsim [options] [--] IMAGE.elf\n"
           "Runs a firmware image on the simulated board. Without --for or --script the\n"
           "terminal is the board's serial console (Ctrl-A h lists the simulator's keys).\n"
           "  --for DURATION  run this much simulated time (3s, 250ms, 10us), then exit\n"
           "  --script FILE   run a scenario, then exit (README.md, section Scenarios)\n"
           "  --type TEXT     type TEXT on the console at the start (\\r \\n \\t \\\\ \\\" \\xHH)\n"
           "  --vcd FILE      every pin change of ports A-F to FILE (a value change dump)\n"
           "  --coverage FILE at exit, the source lines run, as an lcov tracefile\n"
           "  --profile FILE  at exit, cycles and instructions per function and call path\n"
           "                  with the stack's depth, in the callgrind format\n"
           "  --line B,DPS    the terminal's line (default 115200,8N1; e.g. 9600,7E1)\n"
           "  --baud B        the terminal's baud rate, keeping its frame\n"
           "  --state [FILE]  at exit, the board state as one JSON line after the console\n"
           "                  output, or in FILE (docs/command-line.md, State JSON)\n"
           "  --unmodelled    at exit, list the accesses to unmodelled blocks on stderr\n"
           "  --serial pty    the console on a new pseudo-terminal, its name on stderr\n"
           "  --serial UARTn=pty|file:PATH|UARTm  a terminal on UARTn (1-7, on its first\n"
           "                  pins) on a new pseudo-terminal, or writing what it receives\n"
           "                  to PATH, or a cable from UARTn to UARTm; may be repeated\n"
           "  --i2c-eeprom I2Cn[=FILE]  a 24LC256 EEPROM at 0x50 on I2Cn's pins (0-3), its\n"
           "                  contents kept in FILE (32768 bytes, made blank if missing)\n"
           "  --semihosting   serve BKPT 0xAB: its output on stderr, its exit status\n"
           "  --gdb [HOST:]PORT  serve GDB's remote protocol there (default\n"
           "                  127.0.0.1:3333); the core waits at reset for GDB\n"
           "  --speed N       interactive: N times real time (default 1, at least 0.001)\n"
           "  --fast          interactive: as fast as possible\n"
           "  --backspace bs|del  interactive and web: the byte the Backspace key sends\n"
           "                  (default bs, 0x08, which the board's consoles erase with;\n"
           "                  del sends 0x7F as the terminal does)\n"
           "  --char-delay DURATION  interactive and web: simulated time between two\n"
           "                  typed characters, so that a paste is not lost (e.g. 10ms)\n"
           "  --web [HOST:]PORT  serve the board to a web browser (default 127.0.0.1:8080)\n"
           "  --board FILE    the board's parts and wiring from FILE (docs/board-file.md;\n"
           "                  default: the board as it ships, boards/ek-tm4c123gxl.json)\n"
           "  --no-links      the board without its 0-ohm links (as it ships: PB6-PD0 and\n"
           "                  PB7-PD1)\n"
           "  --analog        the board with a potentiometer POT1 on PE5 (AIN8) and a\n"
           "                  voltage source V1 on PE4 (AIN9) as well\n"
           "  --flash-file FILE   keep the flash array in FILE across resets and runs\n"
           "                  (the image is flashed onto it at the start)\n"
           "  --eeprom-file FILE  keep the EEPROM in FILE across resets and runs\n"
           "  --spi-flash-file FILE  keep the SPI flash part's array in FILE across runs\n"
           "  -h, --help      show this text\n"
           "  --version       show the version\n"
           "  --              end of the options: the image follows\n"
           "Exit status:\n"
           "  0      the run finished and every expectation held\n"
           "  1      a scenario expectation failed (stderr: file:line: message)\n"
           "  2      bad input, or an output that cannot be written\n"
           "  3      the firmware crashed: it ended in a fault handler or locked up\n"
           "  128+N  a batch run stopped by signal N (SIGINT, SIGTERM), state given\n";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> files;
    std::optional<std::size_t> stateCandidate;  // index into files of the argument after --state
    std::optional<std::size_t> webCandidate;    // ... and after --web
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty argument count as files. Testing optionsEnded first lets an
        // image whose name starts with a dash follow "--", and makes a second "--" a file too.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        // Only long options are split, at their first '=': --serial=UART1=pty becomes --serial
        // with the value UART1=pty, while -h=1 stays whole and is an unknown option.
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        // Takes the next argument whatever it looks like, so "--type --fast" types the text
        // --fast. Without an inline value each call moves i on, so a branch must call it just
        // once.
        const auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 == args.size()) throw UsageError("option " + shown(arg) + " needs a value");
            return args[++i];
        };
        const auto flag = [&] {
            if (inlineValue) throw UsageError("option " + shown(arg) + " takes no value");
        };
        try {
            if (arg == "--for")
                o.runFor = parseDuration(value());
            else if (arg == "--script")
                o.script = value();
            else if (arg == "--type")
                o.typed += unescape(value());
            else if (arg == "--vcd")
                o.vcd = value();
            else if (arg == "--coverage")
                o.coverage = value();
            else if (arg == "--profile")
                o.profile = value();
            else if (arg == "--board")
                o.board = value();
            else if (arg == "--flash-file" || arg == "--eeprom-file" || arg == "--spi-flash-file") {
                // One branch serves three options by binding a reference to the member to fill.
                // The name may not be empty, because an empty string in these members means that
                // the option was not given.
                std::string& file = arg == "--flash-file"    ? o.flashFile
                                    : arg == "--eeprom-file" ? o.eepromFile
                                                             : o.spiFlashFile;
                file = value();
                if (file.empty()) throw UsageError("option " + shown(arg) + " needs a file name");
            } else if (arg == "--line")
                o.line = parseLineSetting(value());
            else if (arg == "--baud")
                o.line.baud = parseLineSetting(value()).baud;
            else if (arg == "--speed")
                o.speed = parseSpeed(value());
            else if (arg == "--char-delay")
                o.charDelay = parseDuration(value());
            else if (arg == "--backspace") {
                const std::string kind = value();
                if (kind != "bs" && kind != "del")
                    throw UsageError("unknown --backspace '" + shown(kind) + "' (bs or del)");
                o.backspace = kind == "bs" ? Options::Backspace::Bs : Options::Backspace::Del;
            } else if (arg == "--state") {
                o.state = true;
                // With "--state out.json app.elf" the loop cannot know yet whether out.json is the
                // state's file or the image. It notes the index the next argument will get in
                // files and leaves i alone, so the next turn adds that argument as a file.
                if (inlineValue)
                    o.stateFile = *inlineValue;
                else if (i + 1 < args.size() && !args[i + 1].starts_with("-"))
                    stateCandidate = files.size();
            } else if (arg == "--web") {
                o.web = true;
                if (inlineValue)
                    o.webAddress = *inlineValue;
                else if (i + 1 < args.size() && !args[i + 1].starts_with("-"))
                    webCandidate = files.size();
            } else if (arg == "--serial") {
                parseSerial(value(), o);
            } else if (arg == "--i2c-eeprom") {
                if (o.eeprom) throw UsageError("--i2c-eeprom given twice: the board takes one EEPROM");
                o.eeprom = parseEeprom(value());
            } else if (arg == "--unmodelled") {
                flag();
                o.unmodelled = true;
            } else if (arg == "--gdb") {
                // The address is optional: an argument that cannot be one is the image.
                const auto addressNext = [&] {
                    // Here the look of the argument decides at once: "--gdb 3333 app.elf" takes
                    // 3333, and "--gdb app.elf" leaves the image alone. An image named with digits
                    // alone or with a colon needs "--gdb -- 1234", since an argument starting with
                    // a dash is not taken.
                    if (i + 1 == args.size() || args[i + 1].empty() || args[i + 1].starts_with("-")) return false;
                    const std::string& next = args[i + 1];
                    // An empty argument has to be ruled out before this, because find_first_not_of
                    // finds no other character in it either and it would pass for a number.
                    return next.find_first_not_of("0123456789") == std::string::npos ||
                           next.find(':') != std::string::npos;
                };
                o.gdb = inlineValue     ? debug::ListenAddress::parse(*inlineValue)
                        : addressNext() ? debug::ListenAddress::parse(args[++i])
                                        : debug::ListenAddress{};
            } else if (arg == "--semihosting") {
                flag();
                o.semihosting = true;
            } else if (arg == "--fast") {
                flag();
                o.fast = true;
            } else if (arg == "--no-links") {
                flag();
                o.links = false;
            } else if (arg == "--analog") {
                flag();
                o.analog = true;
            } else if (arg == "-h" || arg == "--help") {
                flag();
                o.help = true;
            } else if (arg == "--version") {
                flag();
                o.version = true;
            } else {
                throw UsageError("unknown option " + shown(arg));
            }
        } catch (const std::invalid_argument& e) {
            // Parsers that throw std::invalid_argument do not know which option they serve, so its
            // name is put in front. UsageError derives from runtime_error, not from
            // invalid_argument, and so passes this handler unchanged.
            throw UsageError(shown(arg) + ": " + e.what());
        }
    }
    // Asking for help or the version needs no image, so this comes before the checks below; a bad
    // argument anywhere has still been refused by the loop.
    if (o.help || o.version) return o;
    // The argument after --state is its file when another argument names the image.
    if (stateCandidate && files.size() == 2) {
        // For "--state out.json app.elf" the index is 0: out.json moves to stateFile and app.elf
        // stays as the image. In "--state app.elf" there is one file, and it remains the image.
        o.stateFile = files[*stateCandidate];
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(*stateCandidate));
    }
    // If the --state step has just taken a file out, one is left and this step is passed over, so
    // webCandidate never indexes a list that has shifted.
    if (webCandidate && files.size() == 2) {
        o.webAddress = files[*webCandidate];
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(*webCandidate));
    }
    if (files.empty()) throw UsageError("no image given");
    if (!o.flashFile.empty() && o.flashFile == o.eepromFile)
        throw UsageError("--flash-file and --eeprom-file name the same file");
    for (const std::string* other : {&o.flashFile, &o.eepromFile})
        if (!o.spiFlashFile.empty() && o.spiFlashFile == *other)
            throw UsageError(std::string("--spi-flash-file and ") +
                             (other == &o.flashFile ? "--flash-file" : "--eeprom-file") + " name the same file");
    if (files.size() > 1)
        throw UsageError("more than one image given: " + shown(files[0], kShownPath) + " and " +
                         shown(files[1], kShownPath));
    o.image = files[0];
    if (o.stateFile == o.image) throw UsageError("--state would overwrite the image " + shown(o.image, kShownPath));
    if (o.state && !o.batch()) throw UsageError("--state needs a batch run (--for or --script)");
    // Just the console's pseudo-terminal is excluded: --serial UART1=pty goes into serialPorts,
    // not serial, and may be combined with --web.
    if (o.web && (o.batch() || o.serial == Options::Serial::Pty))
        throw UsageError("--web runs the board for the browser: not with --for, --script or --serial pty");
    return o;
}

}  // namespace sim::front
