/*
 * Models the key matrix as eight lines joined by whichever keys are down. Presses, releases and
 * taps end in set(), which changes down_ and calls update(); a change on any of the eight nets
 * calls update() too. Each update() works the drives out afresh from down_ and what others put on
 * the nets, so no earlier result has to be undone. Scenario steps and the interactive key check
 * their label with find() before they act.
 */
#include "sim/devices/keypad/keypad.h"

#include <cctype>
#include <stdexcept>

#include "sim/input/user_text.h"

namespace sim {

namespace {

constexpr unsigned kLines = Keypad::kRows + Keypad::kColumns;  // rows 0-3, then columns 4-7

}  // namespace

Keypad::Keypad(std::string name, Clock& clock, std::array<Terminal*, kRows> rows,
               std::array<Terminal*, kColumns> columns)
    : Device(std::move(name)), clock_(clock), rows_(rows), columns_(columns) {
    const auto follow = [this](const Net::Change&) { update(); };
    for (unsigned r = 0; r < kRows; ++r) nets_[r] = rows_[r]->net().changed.subscribe(follow);
    for (unsigned c = 0; c < kColumns; ++c) nets_[kRows + c] = columns_[c]->net().changed.subscribe(follow);
}

Keypad::Key Keypad::find(std::string_view label) {
    for (unsigned r = 0; r < kRows; ++r)
        for (unsigned c = 0; c < kColumns; ++c)
            if (kLabels[r][c] == label) return {r, c};
    throw std::invalid_argument("no key '" + std::string(label) + "' on the keypad");
}

void Keypad::tap(std::string_view label, Time hold) {
    press(label);
    // The callback runs later, when the caller's label may be gone, so it holds its own copy.
    clock_.scheduleIn(hold, [this, key = std::string(label)] { release(key); });
}

void Keypad::writeState(json::Object& state) const {
    json::Object me;
    me.add("pressed", pressedKeys());
    state.raw("keypad", me.str());
}

std::string Keypad::status(bool) const {
    const std::string keys = pressedKeys();
    return keys.empty() ? std::string{} : "keys " + keys;
}

std::optional<DeviceAction> Keypad::parseAction(std::string_view verb, StepWords& words) {
    // Words that are not a key step give nullopt before any word is taken.
    if ((verb != "press" && verb != "release") || words.peek() != "key") return std::nullopt;
    words.word("key");
    // Written as on the keypad; "#" and "*" in quotes, as # would start a comment.
    const std::string label = words.token("a key name");
    // Looked up while the step is parsed, so a wrong label is reported then and not when the
    // action runs.
    try {
        find(label);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("no key '" + shown(label) + "' on the keypad (0-9, A-D, * and #)");
    }
    if (verb == "release") return DeviceAction{[this, label] { release(label); }};
    return DeviceAction{[this, label] { press(label); }, [this, label] { release(label); }};
}

std::vector<DeviceKey> Keypad::keys() {
    return {{'k', "k KEY", DeviceKey::Takes::Character, [this](const std::string& key) {
                 // Upper case lets "a" tap key A. The cast to unsigned char is needed because
                 // toupper is undefined for negative values.
                 const std::string label(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key.at(0)))));
                 try {
                     find(label);
                 } catch (const std::invalid_argument&) {
                     return "no key '" + shown(key) + "' on the keypad";
                 }
                 tap(label);
                 return std::string{};
             }}};
}

void Keypad::press(std::string_view label) { set(label, true); }
void Keypad::release(std::string_view label) { set(label, false); }

bool Keypad::pressed(std::string_view label) const {
    const Key k = find(label);
    return down_[k.row][k.column];
}

std::string Keypad::pressedKeys() const {
    std::string keys;
    for (unsigned r = 0; r < kRows; ++r)
        for (unsigned c = 0; c < kColumns; ++c)
            if (down_[r][c]) keys += (keys.empty() ? "" : " ") + std::string(kLabels[r][c]);
    return keys;
}

void Keypad::set(std::string_view label, bool down) {
    const Key k = find(label);
    down_[k.row][k.column] = down;
    update();
}

void Keypad::update() {
    // Setting a line's drive makes its net report a change, which calls back here; the drives
    // come only from the other parties on the nets, so one pass settles them all.
    if (updating_) return;
    // Set while the lines are driven, so that the changes this causes return at once instead of
    // recursing.
    updating_ = true;
    std::array<Terminal*, kLines> lines{};
    for (unsigned r = 0; r < kRows; ++r) lines[r] = rows_[r];
    for (unsigned c = 0; c < kColumns; ++c) lines[kRows + c] = columns_[c];

    // Lines joined through pressed keys, directly or through other keys, share a group.
    std::array<unsigned, kLines> group{};
    for (unsigned n = 0; n < kLines; ++n) group[n] = n;
    for (unsigned r = 0; r < kRows; ++r)
        for (unsigned c = 0; c < kColumns; ++c) {
            if (!down_[r][c]) continue;
            const unsigned from = group[kRows + c], to = group[r];
            for (unsigned& g : group)
                if (g == from) g = to;
        }

    // All outside drives are read before any line is driven, so each sum rests on the same
    // picture.
    std::array<Drive, kLines> others{};
    for (unsigned n = 0; n < kLines; ++n) others[n] = lines[n]->othersDrive();
    std::array<Drive, kLines> drives{};
    for (unsigned n = 0; n < kLines; ++n) {
        DriveSum sum;
        // A line's own outside drive is left out, as its net has it already. With key 1 down, row
        // 0 driven low and column 4 pulled up, the column is given the low and the row the
        // pull-up.
        for (unsigned m = 0; m < kLines; ++m)
            if (m != n && group[m] == group[n]) sum.add(others[m]);
        drives[n] = sum.drive();
    }
    for (unsigned n = 0; n < kLines; ++n) lines[n]->drive(drives[n]);
    updating_ = false;
}

}  // namespace sim
