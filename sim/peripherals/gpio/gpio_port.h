#pragma once
// One GPIO port (eight pins): its registers, what it drives onto each pin, and what each pin reads.
// The port does not resolve levels itself: the board joins each pin to a net, hands it the port's
// drive and sets the pin's input from the net's level.
#include <array>
#include <cstdint>
#include <span>

#include "sim/board/net.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"

namespace sim {

class GpioPort : public RegisterBlock {
public:
    static constexpr unsigned kPins = 8;
    static constexpr std::size_t kPageWords = 1024;  // the port's 4 KB register page

    struct LevelChange {
        Cycles at;
        std::uint8_t before;
        std::uint8_t after;
    };

    GpioPort(char letter, Clock& clock);
    GpioPort(const GpioPort&) = delete;
    GpioPort& operator=(const GpioPort&) = delete;

    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;

    // Every word holds what a read at its offset returns: each GPIODATA alias its masked levels,
    // GPIOLOCK 1 or 0, the configuration registers their values, everything else 0.
    std::span<std::uint32_t> readImage() override { return image_; }

    // What the port puts on a pin:
    // - a pin in analog mode (AMSEL = 1) is cut off from the digital pad: nothing;
    // - a digital output (DEN = 1, DIR = 1, AFSEL = 0) drives the value last written to it; with
    //   open drain (ODR = 1) a 1 lets go of the pin;
    // - a pin given to an alternate function (DEN = 1, AFSEL = 1) carries what that function
    //   drives (setAlternateDrive), open drain as above;
    // - otherwise, and where the above drive nothing, the pin's pull-up or pull-down if enabled.
    Drive pinDrive(unsigned pin) const;
    // The drive of the peripheral behind alternate function `function` (a GPIOPCTL code) of `pin`;
    // it reaches the pin only while GPIOPCTL selects that function. Unset functions drive nothing.
    void setAlternateDrive(unsigned pin, std::uint32_t function, Drive drive);
    // Emitted with the pins whose pinDrive() changed.
    Signal<std::uint8_t> drivesChanged;

    // The level of the net a pin is on, as the board reports it (a floating net reads 0). A pin
    // past the eighth throws std::out_of_range.
    void setInput(unsigned pin, bool high);
    // Each pin as GPIODATA reads it: the input level of digitally enabled pins (DEN = 1), 0 for
    // the others.
    std::uint8_t levels() const { return levels_; }
    // Emitted after every change of levels().
    Signal<const LevelChange&> levelChanged;

    // Reads of a GPIODATA alias that came through read(). Reads the emulator serves straight from
    // the image are not counted.
    std::uint64_t dataReads() const { return dataReads_; }

    char letter() const { return letter_; }
    Clock& clock() const { return clock_; }
    std::uint8_t data() const { return data_; }  // GPIODATA as last written, input pins included
    std::uint8_t dir() const { return dir_; }
    std::uint8_t afsel() const { return afsel_; }
    std::uint8_t odr() const { return odr_; }
    std::uint8_t pur() const { return pur_; }
    std::uint8_t pdr() const { return pdr_; }
    std::uint8_t den() const { return den_; }
    std::uint8_t amsel() const { return amsel_; }
    std::uint32_t pctl() const { return pctl_; }
    std::uint8_t cr() const { return cr_; }
    bool locked() const { return locked_; }

private:
    // Recomputes the levels, rewrites the image and tells the listeners about a level change.
    // Every change of state ends here.
    void update();
    void refreshLevels();
    // Write of a register whose pins are commit-protected: only pins with GPIOCR = 1 change.
    void commitWrite(std::uint8_t& reg, std::uint32_t value) const;

    const char letter_;
    Clock& clock_;
    const std::uint8_t protectedPins_;  // pins whose GPIOCR bit is writable

    std::uint8_t data_ = 0;
    std::uint8_t dir_ = 0;
    std::uint8_t afsel_ = 0;
    std::uint8_t odr_ = 0;
    std::uint8_t pur_ = 0;
    std::uint8_t pdr_ = 0;
    std::uint8_t den_ = 0;
    std::uint8_t amsel_ = 0;
    std::uint32_t pctl_ = 0;
    bool locked_ = true;
    std::uint8_t cr_;

    struct AlternateDrive {
        std::uint32_t function = 0;  // 0: none set
        Drive drive = Drive::None;
    };
    std::array<AlternateDrive, kPins> alternate_{};
    std::array<Drive, kPins> drives_{};
    std::uint8_t inputHigh_ = 0;

    std::uint8_t levels_ = 0;
    std::uint64_t dataReads_ = 0;

    alignas(4096) std::array<std::uint32_t, kPageWords> image_{};
};

}  // namespace sim
