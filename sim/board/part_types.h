#pragma once
// The kinds of part a board file may name, each in one row of the table in part_types.cpp: its
// type name, its terminals, its settings and the model that builds its device. A new kind of part
// is its device's folder under sim/devices and its row there; the board file's reader checks a
// part against its row, so the device's `build` finds every terminal and setting its row
// declares (docs/board-file.md).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/devices/part.h"

namespace sim {

// What a terminal can put on its net, for the check that no two parts on one net could drive it
// to opposite levels (the pins of the chip, which the firmware sets, are not counted).
enum class Drives {
    Nothing,  // an input, or a contact that only passes on what others drive (a keypad's key)
    Low,      // pulls the net to ground: an open-drain line, a contact to ground
    High,     // ties it to 3.3 V: a contact to the supply
    Both,     // a push-pull output
};

// Whether two such terminals on one net could drive it to opposite levels.
constexpr bool couldOppose(Drives a, Drives b) {
    const auto reaches = [](Drives d, bool high) {
        return d == Drives::Both || d == (high ? Drives::High : Drives::Low);
    };
    return (reaches(a, true) && reaches(b, false)) || (reaches(a, false) && reaches(b, true));
}

struct TerminalType {
    std::string_view name;
    Drives drives = Drives::Nothing;
    // The chip signal the terminal needs on its pin, '#' standing for the block's number:
    // "U#RX" joins a UART's receive line. All the terminals of a part that need one reach the
    // same block. Empty: any pin, as plain GPIO.
    std::string_view signal = {};
    // What it drives when that depends on the part's settings (a contact to ground or to the
    // supply); overrides `drives`.
    Drives (*drivesBySettings)(const PartSettings&) = nullptr;
    // The end of the part it is on, for a part that joins two blocks (a cable between two UARTs):
    // the terminals of one end reach one block, and the two ends two different blocks.
    unsigned end = 0;
    // A terminal the part may leave unjoined (an EEPROM's write-protect pin).
    bool optional = false;
};

struct SettingType {
    enum class Kind {
        Key,      // one character, the interactive key after Ctrl-A: PartSettings::key
        Address,  // a 7-bit bus address, a number or a string such as "0x33": PartSettings::address
        Choice,   // one of `choices`, as text: PartSettings::choice
        Number,   // a number from `lowest` to `highest`: PartSettings::number
        Flag,     // true or false: PartSettings::flag
        Text,     // a string that `check` accepts: PartSettings::choice
        File,     // a file's path, a relative one from the board file's folder: PartSettings::file
    };
    std::string_view name;
    Kind kind;
    std::string_view meaning;  // for messages and the documentation: "the line's level that lights it"
    // The value a part that does not give the setting has (as the file would write it); none:
    // the file must give it, unless the setting is `optional`. A part may go without a Key or a
    // File whatever these say.
    std::optional<std::string_view> fallback = std::nullopt;
    std::vector<std::string_view> choices = {};
    double lowest = 0;
    double highest = 0;
    // A Text's check: what is wrong with the value, "" for a good one.
    std::string (*check)(std::string_view) = nullptr;
    bool optional = false;
};

struct PartType {
    std::string_view name;  // as a board file writes it: "push-button"
    std::vector<TerminalType> terminals;
    std::vector<SettingType> settings;
    PartModel build;
    // The names a part of this type takes in the state report and in scenario steps whatever
    // its id ("led" for the RGB LED): a board has at most one part of such a type. A type
    // without them goes by its part's id, lower-cased, which must then be one word.
    std::vector<std::string_view> names = {};
    // The interactive keys it takes whatever its settings say.
    std::string_view keys = {};
};

// Every type a board file may name, in the table's order.
std::span<const PartType> partTypes();
// The type of that name; std::out_of_range if there is none.
const PartType& partType(std::string_view name);
// What the part's terminal can drive, as its type's row says (Nothing for a part of no type of
// the table, such as the pin probe).
Drives drivesOf(const Part& part, std::string_view terminal);

}  // namespace sim
