#pragma once
// boardsim's command line.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/board/wiring_options.h"
#include "sim/debug/listen_address.h"
#include "sim/devices/serial_console/line_setting.h"
#include "sim/time/clock.h"

namespace sim::front {

struct Options {
    std::string image;
    std::optional<Time> runFor;            // --for: batch run of this much simulated time
    std::optional<std::string> script;     // --script: scenario file
    std::string typed;                     // --type, escapes resolved (several are joined)
    std::optional<std::string> vcd;        // --vcd: pin-change dump
    std::optional<std::string> coverage;   // --coverage: lcov tracefile of the lines run
    std::optional<std::string> profile;    // --profile: callgrind profile
    LineSetting line;                      // --line, --baud: the terminal's line setting
    bool state = false;                    // --state: JSON state on the last line of stdout
    std::optional<std::string> stateFile;  // --state FILE: the state to this file instead
    enum class Serial { Terminal, Pty };
    Serial serial = Serial::Terminal;  // --serial pty (or UART0=pty): the console on a pseudo-terminal
    // --serial UARTn=pty|file:PATH|UARTm: a UART besides the console's with a terminal of its own
    // on a pseudo-terminal or writing to a file, or joined to another UART by a cable.
    struct SerialPort {
        enum class Kind { Pty, File, Cable };
        unsigned uart;
        Kind kind;
        std::string file;   // File: where its output goes
        unsigned peer = 0;  // Cable: the UART at the other end
    };
    std::vector<SerialPort> serialPorts;
    std::optional<WiringOptions::Eeprom> eeprom;  // --i2c-eeprom I2Cn[=FILE]: a 24LC256 on I2Cn's pins
    bool semihosting = false;                     // --semihosting: serve BKPT 0xAB output and exit requests
    std::optional<debug::ListenAddress> gdb;      // --gdb [HOST:]PORT: serve GDB there
    bool unmodelled = false;                      // --unmodelled: list accesses to unmodelled blocks on stderr at exit
    double speed = 1.0;                           // --speed: interactive pacing, times real time
    bool fast = false;                            // --fast: interactive without pacing
    enum class Backspace { Bs, Del };
    Backspace backspace = Backspace::Bs;    // --backspace: what the Backspace key (DEL from a terminal) sends
    Time charDelay;                         // --char-delay: between two characters typed from the keyboard
    std::optional<std::string> board;       // --board: the board file (none: the board as it ships)
    bool links = true;                      // --no-links: the board without the links its file fits
    bool analog = false;                    // --analog: a potentiometer on PE5 and a voltage source on PE4
    std::string flashFile;                  // --flash-file: keep the flash array in this file
    std::string eepromFile;                 // --eeprom-file: keep the EEPROM in this file
    std::string spiFlashFile;               // --spi-flash-file: keep the SPI flash part's array in this file
    bool web = false;                       // --web: serve the board to a web browser
    std::optional<std::string> webAddress;  // --web [HOST:]PORT: where to listen
    bool help = false;
    bool version = false;

    bool batch() const { return runFor || script; }
    // The board these options ask for: its links and the parts added on the serial modules.
    WiringOptions wiring() const;
};

// What is wrong with the command line; what() is the message for the user.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "--" ends the options: every argument after it is a file. "--state" and "--web" take the next
// argument as their FILE or address when another argument names the image, so "--state app.elf"
// still names the image.
Options parseOptions(const std::vector<std::string>& args);
const char* usageText();

}  // namespace sim::front
