// The PCD8544's serial interface and instruction set.
#include "sim/devices/pcd8544/pcd8544.h"

#include <utility>

namespace sim {

namespace {

constexpr std::uint8_t kFunctionSetMask = 0xF8;
// Fixed bits 00100 above PD, V and H: 0x21 & 0xF8 is 0x20, so 0x21 is a function set with only H
// on.
constexpr std::uint8_t kFunctionSet = 0x20;
constexpr std::uint8_t kFunctionPowerDown = 1u << 2;  // PD
constexpr std::uint8_t kFunctionVertical = 1u << 1;   // V
constexpr std::uint8_t kFunctionExtended = 1u << 0;   // H

// H = 0.
constexpr std::uint8_t kDisplayControlMask = 0xFA;
// The mask leaves out D and E, so 0x08, 0x09, 0x0C and 0x0D all match.
constexpr std::uint8_t kDisplayControl = 0x08;
constexpr std::uint8_t kDisplayD = 1u << 2;
constexpr std::uint8_t kDisplayE = 1u << 0;
constexpr std::uint8_t kSetYMask = 0xF8;
constexpr std::uint8_t kSetY = 0x40;
constexpr std::uint8_t kYField = 0x07;
constexpr std::uint8_t kSetX = 0x80;
constexpr std::uint8_t kXField = 0x7F;

// H = 1.
constexpr std::uint8_t kTemperatureMask = 0xFC;
constexpr std::uint8_t kTemperature = 0x04;
constexpr std::uint8_t kTemperatureField = 0x03;
constexpr std::uint8_t kBiasMask = 0xF8;
constexpr std::uint8_t kBias = 0x10;
constexpr std::uint8_t kBiasField = 0x07;
constexpr std::uint8_t kSetVop = 0x80;
constexpr std::uint8_t kVopField = 0x7F;

}  // namespace

Pcd8544::Pcd8544(std::string name, SpiBus& bus, Terminal& select, Terminal& dc, Terminal& reset)
    : Device(std::move(name)), bus_(bus), dc_(dc) {
    resetWatch_ = reset.net().changed.subscribe([this](const Net::Change& change) { resetChanged(change.level); });
    // The subscription reports only later changes. Without this call a RES already low would go
    // unnoticed, and its rise would leave everReset_ false and every byte ignored.
    resetChanged(reset.net().level());
    bus_.attach(*this, SpiEdge::Rising, &select.net());
}

Pcd8544::~Pcd8544() { bus_.detach(*this); }

void Pcd8544::resetChanged(Level level) {
    // An input let go keeps the level it last had.
    if (level == Level::Floating) return;
    inReset_ = level == Level::Low;
    // A high level only ends the reset; the registers are cleared on low, and memory_ is left
    // alone.
    if (!inReset_) return;
    everReset_ = true;
    bits_ = 0;
    powerDown_ = true;
    vertical_ = extended_ = false;
    mode_ = Mode::Blank;
    x_ = y_ = 0;
    vop_ = bias_ = temperature_ = 0;
    changed();
}

// shift_ needs no clearing, since eight new bits push the old ones out.
void Pcd8544::selected() { bits_ = 0; }

void Pcd8544::sampled(bool bit) {
    if (inReset_ || !everReset_) return;
    shift_ = static_cast<std::uint8_t>(shift_ << 1 | bit);
    if (++bits_ < kByteBits) return;
    bits_ = 0;
    if (dc_.high())
        data(shift_);
    else
        command(shift_);
}

void Pcd8544::command(std::uint8_t byte) {
    // Tested before H, so it works in both instruction sets; otherwise H, once set, could be
    // cleared only by RES.
    if ((byte & kFunctionSetMask) == kFunctionSet) {
        powerDown_ = byte & kFunctionPowerDown;
        // Latches: neither a later power-down nor a reset clears it, so picture() keeps its place
        // on the terminal.
        everOn_ = everOn_ || !powerDown_;
        vertical_ = byte & kFunctionVertical;
        extended_ = byte & kFunctionExtended;
        return changed();
    }
    if (!extended_) {
        if ((byte & kDisplayControlMask) == kDisplayControl) {
            const bool d = byte & kDisplayD, e = byte & kDisplayE;
            mode_ = d ? (e ? Mode::Inverse : Mode::Normal) : (e ? Mode::AllOn : Mode::Blank);
            return changed();
        }
        // An address past the memory is not taken.
        if ((byte & kSetYMask) == kSetY && (byte & kYField) < kBanks) y_ = byte & kYField;
        // 0xD3 sets column 83; 0xD4 would be 84 and leaves x_ as it was. Keeping x_ and y_ in
        // range here is what lets data() index memory_ unchecked. The address is not visible, so
        // changed() is not called.
        if ((byte & kSetX) && (byte & kXField) < kColumns) x_ = byte & kXField;
        return;
    }
    if ((byte & kTemperatureMask) == kTemperature) temperature_ = byte & kTemperatureField;
    if ((byte & kBiasMask) == kBias) bias_ = byte & kBiasField;
    if (byte & kSetVop) vop_ = byte & kVopField;
}

void Pcd8544::data(std::uint8_t byte) {
    memory_[y_][x_] = byte;
    changed();
    if (vertical_) {
        // Down the banks first: from 10,5 the address goes to 11,0, and from 83,5 to 0,0.
        if (++y_ < kBanks) return;
        y_ = 0;
        if (++x_ == kColumns) x_ = 0;
    } else {
        // Along the columns first: from 83,2 the address goes to 0,3, and from 83,5 to 0,0.
        if (++x_ < kColumns) return;
        x_ = 0;
        if (++y_ == kBanks) y_ = 0;
    }
}

}  // namespace sim
