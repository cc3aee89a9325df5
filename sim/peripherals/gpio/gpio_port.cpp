#include "sim/peripherals/gpio/gpio_port.h"

#include <stdexcept>
#include <string>

#include "board/regs/gpio.h"

namespace sim {

namespace {

constexpr std::uint32_t kDataAliasesEnd = GPIODATA_ALL + 4;  // the GPIODATA aliases fill the first 1 KB

// Pins behind the commit lock: the JTAG pins PC0-PC3 and the NMI pins PD7 and PF0.
constexpr std::uint8_t commitProtectedPins(char letter) {
    switch (letter) {
    case 'C': return GPIO_PIN(0) | GPIO_PIN(1) | GPIO_PIN(2) | GPIO_PIN(3);
    case 'D': return GPIO_PIN(7);
    case 'F': return GPIO_PIN(0);
    default: return 0;
    }
}

constexpr std::uint8_t dataMask(std::uint32_t offset) { return static_cast<std::uint8_t>(offset >> 2); }
constexpr std::size_t word(std::uint32_t offset) { return offset / 4; }

}  // namespace

GpioPort::GpioPort(char letter, Clock& clock)
    : letter_(letter),
      clock_(clock),
      protectedPins_(commitProtectedPins(letter)),
      cr_(static_cast<std::uint8_t>(~protectedPins_)) {
    update();
}

Drive GpioPort::pinDrive(unsigned pin) const {
    const auto bit = static_cast<std::uint8_t>(GPIO_PIN(pin));
    if (amsel_ & bit) return Drive::None;
    const Drive pull = (pur_ & bit) ? Drive::PullUp : (pdr_ & bit) ? Drive::PullDown : Drive::None;
    if (!(den_ & bit)) return pull;
    Drive driven = Drive::None;
    if (afsel_ & bit) {
        const AlternateDrive& alternate = alternate_[pin];
        if (alternate.function != 0 && alternate.function == GPIOPCTL_FUNCTION(pctl_, pin)) driven = alternate.drive;
    } else if (dir_ & bit) {
        driven = (data_ & bit) ? Drive::High : Drive::Low;
    }
    if (driven == Drive::High && (odr_ & bit)) driven = Drive::None;  // open drain only pulls low
    return driven == Drive::None ? pull : driven;
}

void GpioPort::setAlternateDrive(unsigned pin, std::uint32_t function, Drive drive) {
    alternate_.at(pin) = {function, drive};
    update();
}

void GpioPort::setInput(unsigned pin, bool high) {
    if (pin >= kPins)
        throw std::out_of_range(std::string("GPIO Port ") + letter_ + " has no pin " + std::to_string(pin));
    const auto bit = static_cast<std::uint8_t>(GPIO_PIN(pin));
    inputHigh_ = high ? inputHigh_ | bit : inputHigh_ & ~bit;
    refreshLevels();
}

void GpioPort::commitWrite(std::uint8_t& reg, std::uint32_t value) const { reg = (reg & ~cr_) | (value & cr_); }

std::uint32_t GpioPort::read(std::uint32_t offset) {
    if (offset < kDataAliasesEnd) {
        ++dataReads_;
        return image_[word(offset)];
    }
    switch (offset) {
    case GPIODIR:
    case GPIOAFSEL:
    case GPIOODR:
    case GPIOPUR:
    case GPIOPDR:
    case GPIODEN:
    case GPIOLOCK:
    case GPIOCR:
    case GPIOAMSEL:
    case GPIOPCTL: return image_[word(offset)];
    default: reportUnknown(false, offset, 0); return 0;
    }
}

void GpioPort::write(std::uint32_t offset, std::uint32_t value) {
    if (offset < kDataAliasesEnd) {
        // Only the pins selected by the address change; input pins keep the value without driving it.
        const std::uint8_t mask = dataMask(offset);
        data_ = (data_ & ~mask) | (value & mask);
        update();
        return;
    }
    switch (offset) {
    case GPIODIR: dir_ = static_cast<std::uint8_t>(value); break;
    case GPIOAFSEL: commitWrite(afsel_, value); break;
    case GPIOODR: odr_ = static_cast<std::uint8_t>(value); break;
    // Pull-up and pull-down exclude each other: setting one clears the other.
    case GPIOPUR:
        commitWrite(pur_, value);
        pdr_ &= ~(value & cr_);
        break;
    case GPIOPDR:
        commitWrite(pdr_, value);
        pur_ &= ~(value & cr_);
        break;
    case GPIODEN: commitWrite(den_, value); break;
    case GPIOLOCK: locked_ = value != GPIO_LOCK_KEY; break;
    case GPIOCR:
        // Writable only while unlocked, and only for the protected pins; the others stay committed.
        if (!locked_) cr_ = static_cast<std::uint8_t>(~protectedPins_ | (value & protectedPins_));
        break;
    case GPIOAMSEL: amsel_ = static_cast<std::uint8_t>(value); break;
    case GPIOPCTL: pctl_ = value; break;
    default: reportUnknown(true, offset, value); return;
    }
    update();
}

void GpioPort::update() {
    std::uint8_t changed = 0;
    for (unsigned pin = 0; pin < kPins; ++pin) {
        const Drive drive = pinDrive(pin);
        if (drive != drives_[pin]) changed |= static_cast<std::uint8_t>(GPIO_PIN(pin));
        drives_[pin] = drive;
    }
    image_[word(GPIODIR)] = dir_;
    image_[word(GPIOAFSEL)] = afsel_;
    image_[word(GPIOODR)] = odr_;
    image_[word(GPIOPUR)] = pur_;
    image_[word(GPIOPDR)] = pdr_;
    image_[word(GPIODEN)] = den_;
    image_[word(GPIOLOCK)] = locked_ ? 1 : 0;
    image_[word(GPIOCR)] = cr_;
    image_[word(GPIOAMSEL)] = amsel_;
    image_[word(GPIOPCTL)] = pctl_;
    refreshLevels();
    // The nets answer through setInput().
    if (changed) drivesChanged.emit(changed);
}

void GpioPort::refreshLevels() {
    const std::uint8_t before = levels_;
    levels_ = den_ & inputHigh_;
    if (levels_ == before) return;
    // The data aliases change only with the levels; at construction both are all zero.
    for (std::uint32_t mask = 0; mask <= GPIO_ALL_PINS; ++mask) image_[mask] = levels_ & mask;
    levelChanged.emit({clock_.now(), before, levels_});
}

}  // namespace sim
