#pragma once
// The kinds of part a board file may name, each in one row of the table in part_types.cpp: its
// type name, its terminals, its settings and the model that builds its device. A new kind of part
// is its device's folder under sim/devices and its row there; the board file's reader checks a
// part against its row, so the device's `build` finds every terminal and setting its row
// declares (docs/board-file.md).
#include <optional>
#include <span>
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
};

struct SettingType {
    enum class Kind {
        Key,      // one character, the interactive key after Ctrl-A: PartSettings::key
        Address,  // a 7-bit bus address, a number or a string such as "0x33": PartSettings::address
        Choice,   // one of `choices`, as text: PartSettings::choice
        Number,   // a number from `lowest` to `highest`: PartSettings::number
    };
    std::string_view name;
    Kind kind;
    std::string_view meaning;  // for messages and the documentation: "the line's level that lights it"
    // The value a part that does not give the setting has (as the file would write it); none:
    // the file must give it, except a Key, which a part may go without.
    std::optional<std::string_view> fallback = std::nullopt;
    std::vector<std::string_view> choices = {};
    double lowest = 0;
    double highest = 0;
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

}  // namespace sim
