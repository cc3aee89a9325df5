/*
 * Models a contact that drives its net while pressed and lets go when released. Steps and the key
 * all go through press() and release(), which keep pressed_ and the drive in agreement.
 */
#include "sim/devices/push_switch/push_switch.h"

#include "sim/input/lower_case.h"

namespace sim {

PushSwitch::PushSwitch(std::string name, Terminal& contact, char key, Drive closed)
    : Device(std::move(name)), contact_(contact), key_(key), closed_(closed), word_(lowerCase(this->name())) {}

void PushSwitch::press() {
    pressed_ = true;
    contact_.drive(closed_);
}

void PushSwitch::release() {
    pressed_ = false;
    contact_.drive(Drive::None);
}

void PushSwitch::writeState(json::Object& state) const {
    json::Object me;
    me.add("pressed", pressed_);
    state.raw(word_, me.str());
}

std::string PushSwitch::status(bool) const { return name() + (pressed_ ? " DOWN" : " up"); }

std::optional<DeviceAction> PushSwitch::parseAction(std::string_view verb, StepWords& words) {
    if ((verb != "press" && verb != "release") || words.peek() != word_) return std::nullopt;
    words.word("a switch");
    if (verb == "release") return DeviceAction{[this] { release(); }};
    // The second function undoes the first, for a press held for a duration; a plain release has
    // nothing to undo.
    return DeviceAction{[this] { press(); }, [this] { release(); }};
}

std::vector<DeviceKey> PushSwitch::keys() {
    // Key 0 means the switch has no key, so none is offered.
    if (!key_) return {};
    return {{key_, std::string(1, key_) + " " + name(), DeviceKey::Takes::Nothing, [this](const std::string&) {
                 // Toggles from the current state, so the key also releases a switch that a
                 // scenario step pressed.
                 pressed_ ? release() : press();
                 return std::string{};
             }}};
}

}  // namespace sim
