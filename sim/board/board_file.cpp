/*
 * Turns the JSON text of a board description into a Wiring, or throws BoardFileError at the first
 * problem found. loadBoardFile reads the file and passes its text to parseBoardFile, which parses
 * it into a tree and runs one Checker over it. The Checker reads the links first, merging joined
 * pins into nets, then takes the type, id, settings and pins of each part in that order, as later
 * steps use earlier results. Ids, keys and driving terminals collect in its members, so that
 * clashes between parts show up as well as faults within one.
 */
#include "sim/board/board_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "sim/devices/pin_probe/pin_probe.h"
#include "sim/input/input_file.h"
#include "sim/input/lower_case.h"
#include "sim/input/user_text.h"
#include "sim/json/json_tree.h"
#include "sim/peripherals/gpio/pin_functions.h"

namespace sim {

namespace {

using json::Value;
using Type = Value::Type;

// The test bench's probe on every pin, which every board has after the file's parts.
const PartType kProbe{"pin-probe", {}, {}, PinProbe::build, {"pins", "pin"}, "g"};
// Compared with the lower-cased id in readId, so it has to be lower case itself; an id of "Pins"
// is refused along with "pins".
constexpr std::string_view kProbeName = "pins";

// The interactive mode's own keys after Ctrl-A: reset, Ctrl-C, pause, quit and help.
constexpr std::string_view kSimulatorKeys = "rRcCpPqQhH";

// The chip's pins by port: the 64-pin TM4C123GH6PM has no PE6, PE7 or PF5-PF7.
constexpr std::array<std::uint8_t, PinId::kPorts> kPinsOfPort{8, 8, 8, 8, 6, 5};
// Wording for readPin's message, which has to be kept in step with kPinsOfPort: the 6 for port E
// reads here as PE0-PE5.
constexpr std::string_view kChipPins = "PA0-PA7, PB0-PB7, PC0-PC7, PD0-PD7, PE0-PE5 and PF0-PF4";

// Compared with the string's size, so it counts bytes.
constexpr std::size_t kLongestId = 32;
constexpr std::uint8_t kHighestAddress = 0x7F;  // 7-bit bus addresses

// "a, b or c"
template <typename Range, typename Name>
std::string listed(const Range& range, Name name) {
    // The words are gathered first because the separator depends on how many there are: the last
    // one gets " or " before it, the others after the first get ", ".
    std::vector<std::string> words;
    for (const auto& item : range) words.emplace_back(name(item));
    std::string text;
    // The test for the first word comes before the one for the last, so a single word stands alone
    // with no " or ". An empty range gives an empty text.
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

// For text taken from the file, which goes through shown() before it enters a message.
std::string inQuotes(std::string_view text) { return "\"" + shown(text) + "\""; }

// The block number a chip signal's name has where its pattern has '#' ("U#RX": 0 for "U0RX").
std::optional<std::string> instanceIn(std::string_view name, std::string_view pattern) {
    const std::size_t hash = pattern.find('#');
    // A pattern without '#' has to match the whole name. Its result is then an empty string, which
    // is a match without a number and differs from nullopt, no match.
    if (hash == std::string_view::npos) return name == pattern ? std::optional<std::string>("") : std::nullopt;
    const std::string_view before = pattern.substr(0, hash), after = pattern.substr(hash + 1);
    // The length test demands at least one character for the number and keeps the two fixed pieces
    // from overlapping. For "U#RX" they take 3 characters, so "U0RX" with 4 passes and "URX" does
    // not.
    if (name.size() <= before.size() + after.size() || !name.starts_with(before) || !name.ends_with(after))
        return std::nullopt;
    const std::string_view number = name.substr(before.size(), name.size() - before.size() - after.size());
    // Without this a short pattern would match too much: "U#X" fits "U1RX" at both ends, but the
    // "1R" left between them is no number.
    if (!std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return std::string(number);
}

// Checks one parsed board and builds its Wiring. The ids, keys, single types and drivers pile up
// from part to part and are not cleared, so an object serves for one call of check. The part types
// are held as a span, and single_ refers to their names, so the caller's types must outlive it.
class Checker {
public:
    Checker(const std::string& name, std::span<const PartType> types, std::string folder)
        : file_(name), types_(types), folder_(std::move(folder)) {}

    // The "board" name and the "links" may be left out, "parts" may not, though its list can be
    // empty: the wiring then holds the probe alone. Problems leave by exception, so a caller gets
    // no half-checked Wiring.
    Wiring check(const Value& root) {
        expect(root, Type::Object, "", "the board: an object with its parts and links");
        allowOnly(root, "", {"board", "links", "parts"});
        Wiring wiring;
        if (const Value* name = root.find("board")) wiring.name = expect(*name, Type::String, "board", "its name").text;
        // Each pin starts as a net of its own, labelled with its index. readLink rewrites these
        // labels, so this has to come before the first link.
        for (std::size_t n = 0; n < PinId::kCount; ++n) group_[n] = n;
        if (const Value* links = root.find("links")) {
            expect(*links, Type::Array, "links", "the list of the links between pins");
            // readLink gives nothing for a link that is not fitted, so wiring.links can be shorter
            // than the file's list and its indexes need not match the "links[i]" of the messages.
            for (std::size_t i = 0; i < links->items.size(); ++i)
                if (auto link = readLink(links->items[i], "links[" + std::to_string(i) + "]"))
                    wiring.links.push_back(std::move(*link));
        }
        const Value* parts = root.find("parts");
        if (!parts) fail(root.line, "parts", "missing: the list of the board's parts");
        expect(*parts, Type::Array, "parts", "the list of the board's parts");
        for (std::size_t i = 0; i < parts->items.size(); ++i)
            wiring.parts.push_back(readPart(parts->items[i], "parts[" + std::to_string(i) + "]"));
        // Compares terminals of different parts, so it has to wait until the loop above has filled
        // drivers_.
        checkDrives();
        // Built directly instead of through readPart, because readId refuses this name to the
        // parts of the file. Added last, it leaves the others at their places in the file:
        // "parts[2]" is wiring.parts[2].
        Part probe{std::string(kProbeName), kProbe.build};
        probe.type = kProbe.name;
        wiring.parts.push_back(std::move(probe));
        return wiring;
    }

private:
    // A terminal that can drive its net, for the check across parts.
    struct Driver {
        // The part's name and the terminal's, put together in readPins so that checkDrives can
        // name both sides of a conflict.
        std::string who;  // "SW1 contact"
        PinId pin;
        Drives drives;
        int line;
        std::string field;
    };

    // Gives messages the form "name:line: field: message", as in "board.json:12: parts[0].id:
    // ...". The field and its colon drop out when it is empty, as for the root object. It does not
    // return, which lets callers use a pointer or optional straight after the test that guards it.
    [[noreturn]] void fail(int line, const std::string& field, const std::string& message) const {
        throw BoardFileError(file_ + ":" + std::to_string(line) + ": " + (field.empty() ? "" : field + ": ") + message);
    }

    // Hands the same value back, so a caller can check the type and read the member in one
    // expression. The members text, number, boolean and items are read after such a check or a
    // test of the type.
    const Value& expect(const Value& value, Type type, const std::string& field, const std::string& what) const {
        if (value.type != type)
            fail(value.line, field,
                 std::string(typeName(value.type)) + " where " + std::string(typeName(type)) + " is wanted (" + what +
                     ")");
        return value;
    }

    // Makes a misspelt optional field an error; otherwise "fited" on a link would be skipped and
    // the link taken as fitted. Callers make sure first that the value is an object.
    void allowOnly(const Value& object, const std::string& field, std::initializer_list<std::string_view> names) const {
        for (const Value::Member& m : object.members)
            if (std::find(names.begin(), names.end(), m.name) == names.end())
                fail(m.line, field.empty() ? m.name : field + "." + m.name,
                     "unknown field (" + listed(names, [](std::string_view n) { return std::string(n); }) + ")");
    }

    // Builds the path shown in messages: "links[0]" and "join[1]" give "links[0].join[1]".
    std::string join(const std::string& field, std::string_view member) const {
        return field + "." + std::string(member);
    }

    // Accepts a pin when its name parses and its number is below its port's count.
    PinId readPin(const Value& value, const std::string& field) const {
        expect(value, Type::String, field, "a chip pin such as \"PB5\"");
        const std::optional<PinId> pin = PinId::parse(value.text);
        // The counts are exclusive limits: port E has 6, so PE5 passes and PE6 fails. The test for
        // an empty result has to come first, as the second half reads the pin.
        if (!pin || pin->pin >= kPinsOfPort[pin->portIndex()])
            fail(value.line, field, inQuotes(value.text) + " is no pin of the chip (" + std::string(kChipPins) + ")");
        return *pin;
    }

    // Lists the pins that carry the same net label, joined by '/', such as "PB6/PD0" for two
    // linked pins. A pin without links gives just its own name.
    std::string netName(PinId pin) const {
        std::string name;
        for (unsigned j = 0; j < PinId::kCount; ++j)
            if (group_[j] == group_[pin.index()]) name += (name.empty() ? "" : "/") + PinId::fromIndex(j).name();
        return name;
    }

    // Reads one link and, if it is fitted, merges the nets of its two pins. A link with "fitted":
    // false is still checked in full, so mistakes in it are reported, but it joins nothing and is
    // left out of the wiring.
    std::optional<Link> readLink(const Value& value, const std::string& field) {
        expect(value, Type::Object, field, "a link: its id and the two pins it joins");
        allowOnly(value, field, {"id", "join", "fitted"});
        const Value* id = value.find("id");
        if (!id) fail(value.line, join(field, "id"), "missing: the link's name, such as \"R9\"");
        expect(*id, Type::String, join(field, "id"), "the link's name");
        const Value* pins = value.find("join");
        if (!pins) fail(value.line, join(field, "join"), "missing: the two pins it joins, such as [\"PB6\", \"PD0\"]");
        expect(*pins, Type::Array, join(field, "join"), "the two pins it joins");
        if (pins->items.size() != 2)
            fail(pins->line, join(field, "join"), "a link joins two pins, not " + std::to_string(pins->items.size()));
        const PinId a = readPin(pins->items[0], join(field, "join[0]"));
        const PinId b = readPin(pins->items[1], join(field, "join[1]"));
        if (a == b) fail(pins->line, join(field, "join"), "a link joins two different pins");
        bool fitted = true;
        if (const Value* f = value.find("fitted"))
            fitted = expect(*f, Type::Boolean, join(field, "fitted"), "whether the link is fitted").boolean;
        if (!fitted) return std::nullopt;
        // Both labels are copied before the loop because it overwrites group_, including b's own
        // entry.
        const std::size_t from = group_[b.index()], to = group_[a.index()];
        // Relabels the whole of b's net, not b alone, so links chain. If a has label 3 and b label
        // 7, each 7 becomes 3, which takes along the pins joined to b earlier. When both are
        // already on one net, nothing changes.
        for (std::size_t& g : group_)
            if (g == from) g = to;
        return Link{id->text, a, b};
    }

    // The reference returned points into the caller's types, not to a copy. The match is exact, so
    // case counts.
    const PartType& readType(const Value& value, const std::string& field) const {
        expect(value, Type::String, field, "the part's type");
        for (const PartType& t : types_)
            if (t.name == value.text) return t;
        fail(value.line, field,
             "unknown part type " + inQuotes(value.text) + " (" +
                 listed(types_, [](const PartType& t) { return std::string(t.name); }) + ")");
    }

    // Tells whether a word belongs to the probe or to one of the known part types, whether or not
    // the board has a part of that type. The comparison is exact; readId passes the word in lower
    // case.
    bool isName(std::string_view word) const {
        const auto takes = [word](const PartType& t) {
            return std::find(t.names.begin(), t.names.end(), word) != t.names.end();
        };
        return takes(kProbe) || std::any_of(types_.begin(), types_.end(), takes);
    }

    // Checks the id's form, then its uniqueness, and records it. The id is returned as written,
    // while comparisons use the lower-cased form: "SW1" and "sw1" count as the same name.
    std::string readId(const Value& value, const std::string& field, const PartType& type) {
        expect(value, Type::String, field, "the part's name");
        const std::string& id = value.text;
        // A type without words of its own is addressed by the part's id, which must then be a
        // single word. The other types go by their words, so their ids may also hold spaces and
        // dots.
        const bool named = type.names.empty();
        const auto allowed = [named](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
                   (!named && (c == ' ' || c == '.'));
        };
        // The empty test stands first because front() and back() need at least one character.
        // Spaces at the ends and double spaces are refused, so words in an id are parted by
        // exactly one space.
        if (id.empty() || id.size() > kLongestId || !std::all_of(id.begin(), id.end(), allowed) || id.front() == ' ' ||
            id.back() == ' ' || id.find("  ") != std::string::npos)
            fail(value.line, field,
                 inQuotes(id) + ": an id is 1 to " + std::to_string(kLongestId) + " letters, digits, '-' and '_'" +
                     (named ? " (a " + std::string(type.name) + " goes by its id in scenario steps: one word)"
                            : ", spaces and '.'"));
        const std::string word = lowerCase(id);
        if (word == kProbeName) fail(value.line, field, inQuotes(id) + " is the pin probe's, which every board has");
        if (const auto earlier = ids_.find(word); earlier != ids_.end())
            fail(value.line, field, "a second part named " + inQuotes(id) + " (" + earlier->second + " is the first)");
        // Needed just for ids that serve as words in steps: such an id would otherwise be mistaken
        // for another part's word. Ids of types with their own words may coincide with one.
        if (named && isName(word))
            fail(value.line, field, inQuotes(id) + " is a word the state and scenario steps use for other parts");
        // Kept with the field path, such as "parts[0].id", so that a later duplicate can point to
        // the first.
        ids_.emplace(word, field);
        return id;
    }

    // Reads the setting into its field (a key, an address), or gives its value for the others.
    std::optional<PartSettings::Value> readSetting(const Value& value, const std::string& field,
                                                   const SettingType& setting, const std::string& id,
                                                   PartSettings& settings) {
        using Kind = SettingType::Kind;
        switch (setting.kind) {
        case Kind::Key: {
            expect(value, Type::String, field, std::string(setting.meaning));
            const std::string& k = value.text;
            // isgraph leaves out the space and control characters; the cast keeps bytes above 127
            // from reaching it as negative values, which it does not accept.
            if (k.size() != 1 || !std::isgraph(static_cast<unsigned char>(k[0])))
                fail(value.line, field, inQuotes(k) + ": a key is one printable character");
            // Case counts for keys, which is why the simulator's own are listed in both cases.
            if (kSimulatorKeys.find(k[0]) != std::string_view::npos)
                fail(value.line, field, inQuotes(k) + " is the simulator's own key");
            if (const auto taken = keys_.find(k[0]); taken != keys_.end())
                fail(value.line, field, inQuotes(k) + " is already " + taken->second + "'s key");
            // Claimed under the part's id, so a later part that asks for the same key is told who
            // has it.
            keys_.emplace(k[0], id);
            settings.key = k[0];
            return std::nullopt;
        }
        // Takes a whole JSON number or a string in hexadecimal, as JSON has no hexadecimal
        // numbers: 60 and "0x3C" give the same address. A value of either type that does not fit
        // leaves address empty and ends in the one message below.
        case Kind::Address: {
            std::optional<unsigned> address;
            if (value.type == Type::Number && value.whole && value.number >= 0 && value.number <= kHighestAddress) {
                address = static_cast<unsigned>(value.number);
            } else if (value.type == Type::String && value.text.starts_with("0x")) {
                unsigned parsed = 0;
                const char* end = value.text.data() + value.text.size();
                const auto [at, error] = std::from_chars(value.text.data() + 2, end, parsed, 16);
                // All three conditions count: "0x" has no digits and gives an error, "0x1G" stops
                // before the end, and "0x80" parses to 128, above the limit of 127.
                if (error == std::errc{} && at == end && parsed <= kHighestAddress) address = parsed;
            } else if (value.type != Type::Number && value.type != Type::String) {
                // The type is known to be wrong here, so this call throws; it is used for its
                // message.
                expect(value, Type::Number, field, std::string(setting.meaning));
            }
            if (!address)
                fail(value.line, field, "a 7-bit bus address is 0 to 127, or \"0x00\" to \"0x7F\" in hexadecimal");
            settings.address = static_cast<std::uint8_t>(*address);
            return std::nullopt;
        }
        case Kind::Choice: {
            expect(value, Type::String, field, std::string(setting.meaning));
            if (std::find(setting.choices.begin(), setting.choices.end(), value.text) == setting.choices.end())
                fail(value.line, field,
                     inQuotes(value.text) + " is none of " +
                         listed(setting.choices, [](std::string_view c) { return "\"" + std::string(c) + "\""; }) +
                         " (" + std::string(setting.meaning) + ")");
            return value.text;
        }
        case Kind::Number: {
            expect(value, Type::Number, field, std::string(setting.meaning));
            // Both limits belong to the range.
            if (value.number < setting.lowest || value.number > setting.highest) {
                char range[64];
                // %g keeps six significant digits, so each limit takes at most 13 characters and
                // the text fits the 64 bytes with room to spare.
                std::snprintf(range, sizeof range, "%g to %g", setting.lowest, setting.highest);
                fail(value.line, field, "out of its range, " + std::string(range));
            }
            return value.number;
        }
        case Kind::Flag: return expect(value, Type::Boolean, field, std::string(setting.meaning)).boolean;
        case Kind::Text: {
            expect(value, Type::String, field, std::string(setting.meaning));
            // The type's own check, where it has one, returns an empty string for a good value and
            // otherwise the problem to report.
            if (setting.check)
                if (const std::string problem = setting.check(value.text); !problem.empty())
                    fail(value.line, field, inQuotes(value.text) + ": " + problem);
            return value.text;
        }
        case Kind::File: {
            expect(value, Type::String, field, std::string(setting.meaning));
            if (value.text.empty()) fail(value.line, field, "an empty path (" + std::string(setting.meaning) + ")");
            const std::filesystem::path path(value.text);
            // Relative paths count from the board file's folder: "data/x.bin" in a file in
            // "boards" becomes "boards/data/x.bin". Absolute paths, and all paths when the folder
            // is empty, stay as written.
            settings.file = path.is_relative() && !folder_.empty() ? (folder_ / path).string() : value.text;
            return std::nullopt;
        }
        }
        return std::nullopt;
    }

    // Goes through the settings twice: first those the file gives, to refuse unknown names, then
    // those the type declares, to read each one or use its fallback. In this order a misspelt name
    // is reported as such and not as a missing setting.
    void readSettings(const Value& part, const std::string& field, const PartType& type, const std::string& id,
                      PartSettings& settings) {
        const Value* given = part.find("settings");
        const std::string here = join(field, "settings");
        if (given) {
            expect(*given, Type::Object, here, "the part's settings by name");
            for (const Value::Member& m : given->members)
                if (std::none_of(type.settings.begin(), type.settings.end(),
                                 [&m](const SettingType& s) { return s.name == m.name; }))
                    fail(m.line, join(here, m.name),
                         type.settings.empty()
                             ? "a " + std::string(type.name) + " has no settings"
                             : "a " + std::string(type.name) + " has no such setting (" +
                                   listed(type.settings, [](const SettingType& s) { return std::string(s.name); }) +
                                   ")");
        }
        for (const SettingType& s : type.settings) {
            const Value* value = given ? given->find(s.name) : nullptr;
            std::optional<PartSettings::Value> read;
            if (value) {
                read = readSetting(*value, join(here, s.name), s, id, settings);
            } else if (s.fallback) {
                // As the file would give it, so that it goes through the same reading.
                const Type type = s.kind == SettingType::Kind::Number ? Type::Number
                                  : s.kind == SettingType::Kind::Flag ? Type::Boolean
                                                                      : Type::String;
                // Carries the part's line, since the setting has none of its own in the file.
                Value v(type, part.line);
                // The fallback is text whatever the kind, so the number and the flag are derived
                // from it too, and readSetting picks the member it needs. An address fallback
                // arrives as a string and so has to be written in the "0x" form.
                v.text = std::string(*s.fallback);
                v.number = std::strtod(v.text.c_str(), nullptr);
                v.boolean = v.text == "true";
                // A fallback key is claimed like a given one, so two parts left with the same
                // fallback key clash, and the second has to name another.
                read = readSetting(v, join(here, s.name), s, id, settings);
            } else if (!s.optional && s.kind != SettingType::Kind::Key && s.kind != SettingType::Kind::File) {
                // A key or a file without a fallback may be left out even when it is not marked
                // optional; other kinds have to be given. The line is that of the settings object
                // if there is one, else the part's.
                fail(given ? given->line : part.line, join(here, s.name),
                     "missing: " + std::string(s.meaning) + " (a " + std::string(type.name) + " needs it)");
            }
            // Key, address and file went into their own fields and gave nothing, so they have no
            // entry in values.
            if (read) settings.values[std::string(s.name)] = std::move(*read);
        }
    }

    // A chip signal of a terminal's pattern that its pin carries ("U#RX" on PC4: U4RX and U1RX),
    // with its block's number.
    struct Carrier {
        // Points to an entry of pinFunctions(), so that table has to outlive the carriers.
        const PinFunction* function;
        std::string instance;
    };
    // The terminals of one end of a part that need a chip signal, and the blocks that all of them
    // can reach.
    struct End {
        // Block numbers as text, in the form instanceIn gives. They shrink as more terminals of
        // the end are read, and settleEnds demands that one is left.
        std::set<std::string> instances;
        std::vector<std::pair<std::size_t, std::vector<Carrier>>> wires;  // by index in the part's wires
        std::string terminal;                                             // the first of them, for messages
        PinId pin;
        int line = 0;
        std::string field;
    };

    // The carriers of the terminal's signal on its pin, the one its "signal" names if it names one.
    std::vector<Carrier> carriersOf(const TerminalType& t, PinId pin, const Value* signal, int line,
                                    const std::string& field, const std::string& where) const {
        // One pass over the chip's pin functions collects the carriers on this pin and, for the
        // error message, the pins that have a matching signal at all.
        std::vector<Carrier> carriers;
        std::vector<std::string> elsewhere;
        for (const PinFunction& f : pinFunctions())
            if (const auto number = instanceIn(f.name, t.signal)) {
                const std::string pinName = std::string(1, 'P') + f.port + std::to_string(f.pin);
                // A pin can carry the pattern's signal for several blocks, as PC4 does for "U#RX",
                // but should be listed once.
                if (std::find(elsewhere.begin(), elsewhere.end(), pinName) == elsewhere.end())
                    elsewhere.push_back(pinName);
                if (f.port == pin.port && f.pin == pin.pin) carriers.push_back({&f, *number});
            }
        // From here on the list has at least one entry, and the result too, which readPins and
        // settleEnds rely on.
        if (carriers.empty())
            fail(line, field,
                 pin.name() + " carries no " + std::string(t.signal) + " signal (" +
                     (elsewhere.empty()       ? std::string("no pin does")
                      : elsewhere.size() == 1 ? "only " + elsewhere[0] + " does"
                                              : listed(elsewhere, [](const std::string& p) { return p; }) + " do") +
                     ")");
        if (!signal) return carriers;
        const std::string signalField = join(where, "signal");
        expect(*signal, Type::String, signalField, "the chip signal it reaches on its pin, such as \"U1RX\"");
        // Searched among this pin's carriers alone, so a "signal" can narrow the choice but cannot
        // bring in a function that the pin lacks.
        const auto named = std::find_if(carriers.begin(), carriers.end(),
                                        [signal](const Carrier& c) { return c.function->name == signal->text; });
        if (named == carriers.end())
            fail(signal->line, signalField,
                 inQuotes(signal->text) + " is no " + std::string(t.signal) + " signal of " + pin.name() + " (" +
                     listed(carriers, [](const Carrier& c) { return std::string(c.function->name); }) + ")");
        return {*named};
    }

    // Makes a wire for each terminal the file joins, notes the ones that can drive, and gathers by
    // end those that need a chip signal. The part's settings have to be read before, as they can
    // decide what a terminal drives.
    void readPins(const Value& part, const std::string& field, const PartType& type, Part& out) {
        const std::string here = join(field, "pins");
        const Value* pins = part.find("pins");
        const auto terminalNames = [&type] {
            return listed(type.terminals, [](const TerminalType& t) { return std::string(t.name); });
        };
        // A part whose terminals are all optional may leave out "pins" altogether; it then has no
        // wires.
        if (!pins && std::any_of(type.terminals.begin(), type.terminals.end(),
                                 [](const TerminalType& t) { return !t.optional; }))
            fail(part.line, here, "missing: the pin each terminal joins (" + terminalNames() + ")");
        if (!pins) return;
        expect(*pins, Type::Object, here, "the pin each terminal joins, by terminal");
        for (const Value::Member& m : pins->members)
            if (std::none_of(type.terminals.begin(), type.terminals.end(),
                             [&m](const TerminalType& t) { return t.name == m.name; }))
                fail(m.line, join(here, m.name),
                     "a " + std::string(type.name) + " has no such terminal (" + terminalNames() + ")");
        // Keyed by the terminal type's end number. Only terminals with a signal add an entry, so
        // an End that reaches settleEnds has at least one wire.
        std::map<unsigned, End> ends;
        const bool twoEnded =
            std::any_of(type.terminals.begin(), type.terminals.end(), [](const TerminalType& t) { return t.end != 0; });
        for (const TerminalType& t : type.terminals) {
            const Value* value = pins->find(t.name);
            const std::string where = join(here, t.name);
            // A skipped terminal leaves no wire, so a wire's index can differ from that of its
            // terminal in the type.
            if (!value && t.optional) continue;
            if (!value) fail(pins->line, where, "missing: the pin the " + std::string(t.name) + " terminal joins");
            Wire wire{std::string(t.name), {}};
            // The short form "PB5" is itself the pin; in the object form this is moved to the
            // "pin" member below. The field path in messages follows the same choice.
            const Value* pinValue = value;
            const Value* signal = nullptr;
            if (value->type == Type::Object) {
                allowOnly(*value, where, {"pin", "pull", "signal"});
                pinValue = value->find("pin");
                if (!pinValue) fail(value->line, join(where, "pin"), "missing: the chip pin it joins");
                if (const Value* pull = value->find("pull")) {
                    expect(*pull, Type::String, join(where, "pull"), "a resistor from the line to \"up\" or \"down\"");
                    if (pull->text != "up" && pull->text != "down")
                        fail(pull->line, join(where, "pull"), inQuotes(pull->text) + " is neither \"up\" nor \"down\"");
                    (pull->text == "up" ? wire.pulledUp : wire.pulledDown) = true;
                }
                signal = value->find("signal");
                if (signal && t.signal.empty())
                    fail(
                        signal->line, join(where, "signal"),
                        "the " + std::string(t.name) + " terminal joins its pin as plain GPIO, through no chip signal");
            } else if (value->type != Type::String) {
                // Neither an object nor a string, so this throws; the call supplies the message.
                expect(*value, Type::String, where, "a chip pin such as \"PB5\", or {\"pin\": ..., \"pull\": ...}");
            }
            const std::string pinField = value->type == Type::Object ? join(where, "pin") : where;
            wire.pin = readPin(*pinValue, pinField);
            if (!t.signal.empty()) {
                std::vector<Carrier> carriers = carriersOf(t, wire.pin, signal, pinValue->line, pinField, where);
                std::set<std::string> reached;
                // Two carriers on blocks 1 and 4 give {"1", "4"}; naming one of them with "signal"
                // cuts this to a single number.
                for (const Carrier& c : carriers) reached.insert(c.instance);
                End& end = ends[t.end];
                if (end.wires.empty()) {
                    // The first terminal of the end sets the starting blocks, and its name, pin
                    // and line serve for messages about the end as a whole.
                    end = {reached, {}, std::string(t.name), wire.pin, pinValue->line, pinField};
                } else {
                    std::set<std::string> both;
                    // Needs both ranges sorted in the same order, which the sets provide. With
                    // {"1", "4"} so far and {"1"} for this pin, block 1 remains; {"1"} against
                    // {"4"} leaves nothing and is an error.
                    std::set_intersection(end.instances.begin(), end.instances.end(), reached.begin(), reached.end(),
                                          std::inserter(both, both.begin()));
                    if (both.empty())
                        fail(pinValue->line, pinField,
                             wire.pin.name() + "'s " +
                                 listed(carriers, [](const Carrier& c) { return std::string(c.function->name); }) +
                                 " is on another block than the " + end.terminal + " terminal's pin: " +
                                 (twoEnded ? "the terminals of one end reach one block"
                                           : "a part's terminals reach one block"));
                    end.instances = std::move(both);
                }
                // The wire is appended at the end of this same pass, so the present size is the
                // index it will have. Its function stays open until settleEnds knows the block.
                end.wires.emplace_back(out.wires.size(), std::move(carriers));
            }
            // A terminal type with a function for this has it decide from the settings, and its
            // fixed value is then not used.
            const Drives drives = t.drivesBySettings ? t.drivesBySettings(out.settings) : t.drives;
            if (drives != Drives::Nothing)
                drivers_.push_back({out.name + " " + std::string(t.name), wire.pin, drives, pinValue->line, pinField});
            out.wires.push_back(std::move(wire));
        }
        settleEnds(ends, type, out);
    }

    // Each end's one block, whose functions its terminals' wires then carry; two ends, two blocks.
    void settleEnds(const std::map<unsigned, End>& ends, const PartType& type, Part& out) const {
        for (auto e = ends.begin(); e != ends.end(); ++e) {
            const End& end = e->second;
            // Several blocks would suit all the terminals, and the choice is left to the file. The
            // message offers the first terminal's signals on the remaining blocks, leaving out
            // those that another terminal has already ruled out.
            if (end.instances.size() > 1) {
                std::vector<std::string> names;
                for (const Carrier& c : end.wires.front().second)
                    if (end.instances.contains(c.instance)) names.emplace_back(c.function->name);
                fail(end.line, end.field,
                     end.pin.name() + " carries " + listed(names, [](const std::string& n) { return n; }) +
                         ": name the one the part reaches, as {\"pin\": \"" + end.pin.name() + "\", \"signal\": \"" +
                         names.front() + "\"}");
            }
            // There is exactly one by now: an empty intersection was refused in readPins and a
            // larger set just above.
            const std::string& instance = *end.instances.begin();
            for (const auto& [index, carriers] : end.wires)
                for (const Carrier& c : carriers)
                    if (c.instance == instance) out.wires[index].function = c.function->code;
            // Looks at the ends before this one, so each pair is compared once, and those ends are
            // already down to one block.
            for (auto other = ends.begin(); other != e; ++other)
                if (*other->second.instances.begin() == instance)
                    fail(end.line, end.field,
                         end.pin.name() + " reaches the block the " + other->second.terminal +
                             " terminal's pin reaches: the two ends of a " + std::string(type.name) +
                             " reach two blocks");
        }
    }

    // The type is read first because it decides which ids are allowed. The part's name has to be
    // known before its keys, settings and pins, which record it for messages about clashes.
    Part readPart(const Value& value, const std::string& field) {
        expect(value, Type::Object, field, "a part: its id, type, pins and settings");
        allowOnly(value, field, {"id", "type", "pins", "settings", "on_board"});
        const Value* typeValue = value.find("type");
        if (!typeValue) fail(value.line, join(field, "type"), "missing: what the part is, such as \"push-button\"");
        const PartType& type = readType(*typeValue, join(field, "type"));
        const Value* id = value.find("id");
        if (!id) fail(value.line, join(field, "id"), "missing: the part's name, such as \"SW1\"");
        Part part{readId(*id, join(field, "id"), type), type.build};
        part.type = type.name;
        // Steps address such a type by its words and not by an id, so a second part of it could
        // not be told apart from the first.
        if (!type.names.empty()) {
            if (const auto earlier = single_.find(type.name); earlier != single_.end())
                fail(typeValue->line, join(field, "type"),
                     "a second " + std::string(type.name) + ": a board has one (" + earlier->second + ")");
            single_.emplace(type.name, part.name);
        }
        // The keys fixed by the type are claimed before the settings are read, so a key setting of
        // the same part cannot take one of them either.
        for (const char k : type.keys) {
            if (const auto taken = keys_.find(k); taken != keys_.end())
                fail(typeValue->line, join(field, "type"),
                     "a " + std::string(type.name) + " takes the key " + std::string(1, k) + ", already " +
                         taken->second + "'s");
            keys_.emplace(k, part.name);
        }
        if (const Value* onBoard = value.find("on_board"))
            part.onBoard = expect(*onBoard, Type::Boolean, join(field, "on_board"),
                                  "whether the part is one of the evaluation board's own")
                               .boolean;
        // Comes before readPins, which passes the finished settings to drivesBySettings.
        readSettings(value, field, type, part.name, part.settings);
        readPins(value, field, type, part);
        return part;
    }

    // No two parts on one net that could drive it to opposite levels.
    void checkDrives() const {
        // Compares each pair of drivers once. The later one in the file is b, so the error points
        // to the terminal that brought the conflict in. Two terminals of the same part on one net
        // are compared as well.
        for (std::size_t i = 0; i < drivers_.size(); ++i)
            for (std::size_t j = 0; j < i; ++j) {
                const Driver& a = drivers_[j];
                const Driver& b = drivers_[i];
                // Equal labels mean one net, so pins joined through a chain of links count as well
                // as a shared pin.
                if (group_[a.pin.index()] != group_[b.pin.index()]) continue;
                if (couldOppose(a.drives, b.drives))
                    fail(b.line, b.field,
                         b.who + " and " + a.who + " are both on " + netName(b.pin) +
                             " and could drive it to opposite levels");
            }
    }

    std::string file_;
    std::span<const PartType> types_;
    std::filesystem::path folder_;                    // where the file is, for the relative paths in it
    std::array<std::size_t, PinId::kCount> group_{};  // the net of each pin, by its first pin
    std::map<std::string, std::string> ids_;          // lower-cased, with where each is
    std::map<std::string_view, std::string> single_;  // types a board has one of, with its part
    // Filled both from the types' fixed keys and from key settings, so the two kinds are checked
    // against each other.
    std::map<char, std::string> keys_;                // the interactive keys taken, with their parts
    // In file order, without the terminals that drive nothing.
    std::vector<Driver> drivers_;
};

}  // namespace

// The name appears in messages only, while the folder is where relative paths in settings start.
// Each call makes a new Checker, so nothing carries over from one board to the next.
Wiring parseBoardFile(std::string_view text, const std::string& name, std::span<const PartType> types,
                      const std::string& folder) {
    json::Value root;
    try {
        root = json::parseTree(text);
    } catch (const json::SyntaxError& e) {
        // Rethrown in the form Checker::fail uses, so that syntax errors and errors of content
        // read alike and reach the caller as one type.
        throw BoardFileError(name + ":" + std::to_string(e.line) + ": not JSON: " + e.what());
    }
    return Checker(name, types, folder).check(root);
}

// Adds file access to parseBoardFile, with the built-in part types and a limit on the file's size.
// A failed read comes out as BoardFileError too.
Wiring loadBoardFile(const std::string& path) {
    std::string text;
    try {
        text = readInputFile(path, kLargestBoardFile, "board file");
    } catch (const InputFileError& e) {
        throw BoardFileError(e.what());
    }
    // The folder is the path without its last piece: "boards/a.json" gives "boards", and a bare
    // "a.json" gives an empty folder, which leaves relative paths as they are.
    return parseBoardFile(text, shown(path, kShownPath), partTypes(),
                          std::filesystem::path(path).parent_path().string());
}

}  // namespace sim
