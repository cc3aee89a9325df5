/*
 * Works out what each pin of one port drives, what level it reads and when the port interrupts.
 * Writes to the registers and to GPIODATA end in update(), which recomputes the pins' drives from
 * the registers, data_ and alternate_ and tells the nets what changed. The nets answer through
 * setInput(), and refreshLevels() turns that input into levels_, latched edges, the interrupt line
 * and the image that data reads use. So a written output bit reads back only once its level has
 * come round through the nets.
 */
#include "sim/peripherals/gpio/gpio_port.h"

#include "sim/peripherals/gpio/pin_functions.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

namespace {

constexpr std::uint32_t kDataAliasesEnd = GPIODATA_ALL + 4;  // the GPIODATA aliases fill the first 1 KB
static_assert(GpioPort::kImageWords * 4 == kDataAliasesEnd, "the image is the data aliases");
constexpr std::uint32_t kPinBits = GPIO_ALL_PINS;
constexpr std::uint32_t kPctlBits = 0xFFFFFFFF;
constexpr unsigned kPinWidth = 8;
constexpr std::array<std::uint32_t, 3> kDriveStrengths{GPIODR2R, GPIODR4R, GPIODR8R};

// Pins behind the commit lock: the JTAG pins PC0-PC3 and the NMI pins PD7 and PF0.
constexpr std::uint8_t commitProtectedPins(char letter) {
    switch (letter) {
    case 'C': return GPIO_PIN(0) | GPIO_PIN(1) | GPIO_PIN(2) | GPIO_PIN(3);
    case 'D': return GPIO_PIN(7);
    case 'F': return GPIO_PIN(0);
    default: return 0;
    }
}

// The pins that leave reset given to a peripheral: PA0/PA1 UART0 and PA2-PA5 SSI0, PB2/PB3 I2C0,
// PC0-PC3 the JTAG port, which also has them digital and pulled up.
struct PinResets {
    std::uint32_t afsel = 0, den = 0, pur = 0, pctl = 0;
};

constexpr PinResets pinResets(char letter) {
    switch (letter) {
    case 'A':
        return {GPIO_PIN(0) | GPIO_PIN(1) | GPIO_PIN(2) | GPIO_PIN(3) | GPIO_PIN(4) | GPIO_PIN(5), 0, 0,
                GPIOPCTL_PMC(0, GPIOPCTL_PA0_U0RX) | GPIOPCTL_PMC(1, GPIOPCTL_PA1_U0TX) |
                    GPIOPCTL_PMC(2, GPIOPCTL_PA2_SSI0CLK) | GPIOPCTL_PMC(3, GPIOPCTL_PA3_SSI0FSS) |
                    GPIOPCTL_PMC(4, GPIOPCTL_PA4_SSI0RX) | GPIOPCTL_PMC(5, GPIOPCTL_PA5_SSI0TX)};
    case 'B':
        return {GPIO_PIN(2) | GPIO_PIN(3), 0, 0,
                GPIOPCTL_PMC(2, GPIOPCTL_PB2_I2C0SCL) | GPIOPCTL_PMC(3, GPIOPCTL_PB3_I2C0SDA)};
    case 'C': {
        constexpr std::uint32_t jtag = GPIO_PIN(0) | GPIO_PIN(1) | GPIO_PIN(2) | GPIO_PIN(3);
        return {jtag, jtag, jtag,
                GPIOPCTL_PMC(0, GPIOPCTL_PC0_TCK) | GPIOPCTL_PMC(1, GPIOPCTL_PC1_TMS) |
                    GPIOPCTL_PMC(2, GPIOPCTL_PC2_TDI) | GPIOPCTL_PMC(3, GPIOPCTL_PC3_TDO)};
    }
    default: return {};
    }
}

// Address bits 2 to 9 select the pins: offset 0x00C gives mask 0x03, and 0x3FC gives 0xFF.
constexpr std::uint8_t dataMask(std::uint32_t offset) { return static_cast<std::uint8_t>(offset >> 2); }
constexpr std::size_t word(std::uint32_t offset) { return offset / 4; }

}  // namespace

GpioPort::GpioPort(char letter, Clock& clock)
    : letter_(letter), clock_(clock), protectedPins_(commitProtectedPins(letter)) {
    const PinResets resets = pinResets(letter);
    const auto stored = [this](const char* name, std::uint32_t offset, std::uint32_t reset = 0) {
        return Register{name,
                        offset,
                        reset,
                        kPinBits,
                        Access::ReadWrite,
                        kPinWidth,
                        0,
                        {},
                        [this](std::uint32_t, std::uint32_t) { update(); }};
    };
    // For registers behind the commit lock. `exclusive` lists registers of which only one may have
    // a given pin set; it may include the register itself, since clearOthers() skips it.
    const auto committed = [this](const char* name, std::uint32_t offset, std::uint32_t reset,
                                  std::vector<std::uint32_t> exclusive = {}) {
        return Register{name,
                        offset,
                        reset,
                        kPinBits,
                        Access::ReadWrite,
                        kPinWidth,
                        0,
                        {},
                        [this, offset, exclusive = std::move(exclusive)](std::uint32_t written, std::uint32_t before) {
                            // Refused bits are put back first, then only bits that GPIOCR allows
                            // are cleared in the partner. With CR 0xFE, writing 0x11 to GPIOPUR
                            // leaves bit 0 of both pulls alone and clears only bit 4 of GPIOPDR.
                            keepUncommitted(offset, before);
                            clearOthers(offset, written & cr(), exclusive);
                            update();
                        }};
    };
    const auto strength = [this](const char* name, std::uint32_t offset, std::uint32_t reset) {
        return Register{name,
                        offset,
                        reset,
                        kPinBits,
                        Access::ReadWrite,
                        kPinWidth,
                        0,
                        {},
                        [this, offset](std::uint32_t written, std::uint32_t) {
                            clearOthers(offset, written, kDriveStrengths);
                            update();
                        }};
    };
    const auto id = [](const char* name, std::uint32_t offset, std::uint32_t value) {
        return Register{name, offset, value, 0, Access::ReadOnly, kPinWidth};
    };
    define({
        stored("GPIODIR", GPIODIR),
        stored("GPIOIS", GPIOIS),
        stored("GPIOIBE", GPIOIBE),
        stored("GPIOIEV", GPIOIEV),
        stored("GPIOIM", GPIOIM),
        {"GPIORIS", GPIORIS, 0, 0, Access::ReadOnly, kPinWidth, 0, [this](std::uint32_t) { return ris_; }},
        {"GPIOMIS", GPIOMIS, 0, 0, Access::ReadOnly, kPinWidth, 0,
         [this](std::uint32_t) { return ris_ & registers().value(GPIOIM); }},
        // Clearing an edge-triggered bit; a level-triggered bit follows its pin whatever is written.
        {"GPIOICR",
         GPIOICR,
         0,
         kPinBits,
         Access::WriteOnly,
         kPinWidth,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) {
             // With bits 0 and 1 latched and GPIOIS 0x02, writing 0x03 clears bit 0 and leaves bit
             // 1. update() then works out the interrupt line again.
             ris_ &= static_cast<std::uint8_t>(~(written & ~registers().value(GPIOIS)));
             update();
         }},
        committed("GPIOAFSEL", GPIOAFSEL, resets.afsel),
        strength("GPIODR2R", GPIODR2R, GPIODR2R_RESET),
        strength("GPIODR4R", GPIODR4R, 0),
        strength("GPIODR8R", GPIODR8R, 0),
        stored("GPIOODR", GPIOODR),
        committed("GPIOPUR", GPIOPUR, resets.pur, {GPIOPUR, GPIOPDR}),
        committed("GPIOPDR", GPIOPDR, 0, {GPIOPUR, GPIOPDR}),
        stored("GPIOSLR", GPIOSLR),
        committed("GPIODEN", GPIODEN, resets.den),
        // Stores 1 (locked) or 0: only the key unlocks, any other value locks again.
        {"GPIOLOCK",
         GPIOLOCK,
         GPIOLOCK_LOCKED,
         0,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) {
             registers().value(GPIOLOCK) = written == GPIO_LOCK_KEY ? 0 : GPIOLOCK_LOCKED;
             update();
         }},
        // Writable only while unlocked, and only for the protected pins; the others stay committed.
        {"GPIOCR",
         GPIOCR,
         static_cast<std::uint8_t>(~protectedPins_),
         protectedPins_,
         Access::ReadWrite,
         kPinWidth,
         0,
         {},
         [this](std::uint32_t, std::uint32_t before) {
             // The new value is already stored when the hook runs, so a locked port puts the
             // previous one back.
             if (locked()) registers().value(GPIOCR) = before;
             update();
         }},
        stored("GPIOAMSEL", GPIOAMSEL),
        {"GPIOPCTL",
         GPIOPCTL,
         resets.pctl,
         kPctlBits,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { update(); }},
        stored("GPIOADCCTL", GPIOADCCTL),
        stored("GPIODMACTL", GPIODMACTL),
        id("GPIOPeriphID4", GPIOPERIPHID4, 0),
        id("GPIOPeriphID5", GPIOPERIPHID5, 0),
        id("GPIOPeriphID6", GPIOPERIPHID6, 0),
        id("GPIOPeriphID7", GPIOPERIPHID7, 0),
        id("GPIOPeriphID0", GPIOPERIPHID0, GPIOPERIPHID0_RESET),
        id("GPIOPeriphID1", GPIOPERIPHID1, 0),
        id("GPIOPeriphID2", GPIOPERIPHID2, GPIOPERIPHID2_RESET),
        id("GPIOPeriphID3", GPIOPERIPHID3, GPIOPERIPHID3_RESET),
        id("GPIOPCellID0", GPIOPCELLID0, GPIOPCELLID0_RESET),
        id("GPIOPCellID1", GPIOPCELLID1, GPIOPCELLID1_RESET),
        id("GPIOPCellID2", GPIOPCELLID2, GPIOPCELLID2_RESET),
        id("GPIOPCellID3", GPIOPCELLID3, GPIOPCELLID3_RESET),
    });
    update();
}

std::unique_ptr<Block> GpioPort::build(const BlockSite& site) {
    return std::make_unique<GpioPort>(static_cast<char>('A' + site.instance), site.clock);
}

void GpioPort::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(state.end(), {{"GPIODATA", data_}, {"edges latched", ris_}, {"interrupt line", interrupt_}});
}

void GpioPort::reset() {
    RegisterBlock::reset();
    // Cleared before update(), so the drives are worked out with no output bit set. inputHigh_ and
    // alternate_ keep their values, as they come from the nets and the peripherals.
    data_ = 0;
    update();
    ris_ = 0;  // the pins' own changes on the way out of reset latch no edge
}

// Decides in order: analog cuts the pin off, pull included; without GPIODEN only the pull is left;
// then the peripheral or the GPIO output drives. The pull counts whenever nothing else drives,
// e.g. for an input pin or an open-drain output with its data bit 1.
Drive GpioPort::pinDrive(unsigned pin) const {
    const auto bit = static_cast<std::uint8_t>(GPIO_PIN(pin));
    if (amsel() & bit) return Drive::None;
    const Drive pull = (pur() & bit) ? Drive::PullUp : (pdr() & bit) ? Drive::PullDown : Drive::None;
    if (!(den() & bit)) return pull;
    Drive driven = Drive::None;
    if (afsel() & bit) {
        // setAlternateDrive() records drives for unselected functions too, so a change of GPIOPCTL
        // picks up the peripheral's present drive at once.
        driven = alternate_[pin][GPIOPCTL_FUNCTION(pctl(), pin)];
    } else if (dir() & bit) {
        driven = (data_ & bit) ? Drive::High : Drive::Low;
    }
    if (driven == Drive::High && (odr() & bit)) driven = Drive::None;  // open drain only pulls low
    return driven == Drive::None ? pull : driven;
}

std::string GpioPort::pinFunction(unsigned pin) const {
    const auto bit = static_cast<std::uint8_t>(GPIO_PIN(pin));
    if (amsel() & bit) return "analog";
    // Tested before GPIODEN, unlike in pinDrive(): a pin given to a peripheral is named after it
    // even while GPIODEN is clear, as PA0 is after reset.
    if (afsel() & bit) return alternateFunctionName(letter_, pin, GPIOPCTL_FUNCTION(pctl(), pin));
    if (!(den() & bit)) return "disabled";
    return (dir() & bit) ? "gpio_out" : "gpio_in";
}

void GpioPort::setAlternateDrive(unsigned pin, std::uint32_t function, Drive drive) {
    if (function == 0 || function >= kFunctions)
        throw std::out_of_range("no alternate function " + std::to_string(function));
    Drive& alternate = alternate_.at(pin)[function];
    if (alternate == drive) return;
    alternate = drive;
    // Only this pin's drive can change (a bus clocks its lines this way); the nets answer
    // through setInput().
    const Drive now = pinDrive(pin);
    if (now == drives_[pin]) return;
    // Stored before the signal, because a net may call setInput() from within it, and a later
    // update() must compare against the new drive.
    drives_[pin] = now;
    drivesChanged.emit(static_cast<std::uint8_t>(GPIO_PIN(pin)));
}

void GpioPort::setInput(unsigned pin, bool high) {
    if (pin >= kPins)
        throw std::out_of_range(std::string("GPIO Port ") + letter_ + " has no pin " + std::to_string(pin));
    const auto bit = static_cast<std::uint8_t>(GPIO_PIN(pin));
    const std::uint8_t input = high ? inputHigh_ | bit : inputHigh_ & ~bit;
    if (input == inputHigh_) return;
    // Remembered even while GPIODEN is clear; refreshLevels() masks it, so enabling the pin later
    // shows the level without a new call.
    inputHigh_ = input;
    refreshLevels();
}

void GpioPort::keepUncommitted(std::uint32_t offset, std::uint32_t before) {
    std::uint32_t& value = registers().value(offset);
    // With before 0x0F, a written 0xF0 and CR 0xF0 the result is 0xFF: the low four pins keep
    // their old bits, the high four take the new ones.
    value = (before & ~cr()) | (value & cr());
}

void GpioPort::clearOthers(std::uint32_t offset, std::uint32_t written, std::span<const std::uint32_t> group) {
    for (const std::uint32_t other : group)
        if (other != offset) registers().value(other) &= ~written;
}

std::uint32_t GpioPort::read(std::uint32_t offset) {
    if (offset < kDataAliasesEnd) {
        ++dataReads_;
        // The image holds the levels already masked for each alias, so choosing the word does the
        // masking. peek() returns the same value but leaves dataReads_ alone.
        return image_[word(offset)];
    }
    return RegisterBlock::read(offset);
}

std::optional<std::uint32_t> GpioPort::peek(std::uint32_t offset) {
    if (offset < kDataAliasesEnd) return image_[word(offset)];
    return RegisterBlock::peek(offset);
}

bool GpioPort::readIsSteady(std::uint32_t offset) {
    // Data aliases are not steady, since setInput() can change them between two reads with no
    // register write.
    return offset >= kDataAliasesEnd && RegisterBlock::readIsSteady(offset);
}

bool GpioPort::writeChangesNothing(std::uint32_t offset, std::uint32_t value) {
    // Compares only the selected pins: with data_ 0x05, a write of 0xFF through offset 0x004
    // changes nothing. Other registers answer false, since their write hooks may act even on an
    // equal value.
    return offset < kDataAliasesEnd && ((data_ ^ value) & dataMask(offset)) == 0;
}

void GpioPort::write(std::uint32_t offset, std::uint32_t value) {
    if (offset >= kDataAliasesEnd) return RegisterBlock::write(offset, value);
    // Only the pins selected by the address change; input pins keep the value without driving it.
    const std::uint8_t mask = dataMask(offset);
    // With data_ 0x0F, writing 0xF0 through offset 0x00C clears pins 0 and 1 and gives 0x0C.
    data_ = (data_ & ~mask) | (value & mask);
    update();
}

void GpioPort::writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) {
    // The pins sit in the lowest byte: a store that leaves it out changes no pin.
    if (offset < kDataAliasesEnd) {
        if (lanes & kPinBits) write(offset, value);
        return;
    }
    RegisterBlock::writeLanes(offset, value, lanes);
}

// Compares the whole port with the drives last stored, so callers need not say what changed.
// drives_ is complete before drivesChanged goes out, once, with a bit for each changed pin.
void GpioPort::update() {
    std::uint8_t changed = 0;
    for (unsigned pin = 0; pin < kPins; ++pin) {
        const Drive drive = pinDrive(pin);
        if (drive != drives_[pin]) changed |= static_cast<std::uint8_t>(GPIO_PIN(pin));
        drives_[pin] = drive;
    }
    // Comes before the nets are told, so that a change of GPIODEN or of the interrupt registers is
    // first applied to the present input, and the nets' answers are then compared with settled
    // levels.
    refreshLevels();
    // The nets answer through setInput().
    if (changed) drivesChanged.emit(changed);
    // Packs the four registers that choose pin functions side by side, GPIOPCTL in bits 0-31 and
    // the others in 8 bits each, so that one comparison finds a change in any of them.
    const std::uint64_t mux = std::uint64_t{pctl()} | std::uint64_t{afsel()} << 32 | std::uint64_t{den()} << 40 |
                              std::uint64_t{amsel()} << 48;
    if (mux != mux_) {
        mux_ = mux;
        functionsChanged.emit();
    }
}

void GpioPort::latchEdges(std::uint8_t before, std::uint8_t after) {
    const std::uint8_t is = reg(GPIOIS), ibe = reg(GPIOIBE), iev = reg(GPIOIEV);
    const std::uint8_t rising = ~before & after, falling = before & ~after;
    // A pin with IBE set counts both directions and ignores IEV; with IBE 0, IEV 1 counts only the
    // rise and IEV 0 only the fall.
    const std::uint8_t edges = (ibe & (rising | falling)) | (~ibe & ((iev & rising) | (~iev & falling)));
    const std::uint8_t levelHit = ~(after ^ iev);  // high with IEV = 1, low with IEV = 0
    // Edge pins keep what was latched until it is cleared; level pins are overwritten on each
    // call, so their bit drops as soon as the level goes.
    ris_ = static_cast<std::uint8_t>((~is & (ris_ | edges)) | (is & levelHit));
    // This also runs with unchanged levels, so a level pin triggers the ADC only on the call in
    // which its level becomes active, not for as long as it stays. GPIOIM plays no part in the
    // trigger.
    const std::uint8_t levelStarted = levelHit & (before ^ after);
    if (((~is & edges) | (is & levelStarted)) & reg(GPIOADCCTL)) adcTrigger.emit();
}

void GpioPort::refreshLevels() {
    const std::uint8_t before = levels_;
    // Pins without GPIODEN read 0, so disabling a high pin looks like a falling edge to
    // latchEdges().
    levels_ = den() & inputHigh_;
    latchEdges(before, levels_);
    const bool interrupt = (ris_ & reg(GPIOIM)) != 0;
    if (interrupt != interrupt_) {
        interrupt_ = interrupt;
        interruptChanged.emit(interrupt);
    }
    // Tested only after the interrupt line, which can change while the levels do not, as when
    // GPIOIM is written.
    if (levels_ == before) return;
    // The data aliases change only with the levels; at construction both are all zero.
    std::uint32_t* const image = image_.data();
    // The index is the pin mask: with levels_ 0x05, entry 0x03 holds 0x01. Filled before
    // levelChanged goes out, so a subscriber that reads GPIODATA gets the new levels.
    for (std::uint32_t mask = 0; mask <= GPIO_ALL_PINS; ++mask) image[mask] = levels_ & mask;
    levelChanged.emit({clock_.now(), before, levels_});
}

}  // namespace sim
