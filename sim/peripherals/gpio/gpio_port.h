#pragma once
// One GPIO port (eight pins): the registers the firmware uses and the electrical level of each pin.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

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

    // Level of each pin as GPIODATA reads it:
    // - a digital output (DIR = 1, DEN = 1, AFSEL = 0) is at the value last written to it; with
    //   open drain (ODR = 1) it only pulls low and is otherwise left to the input rules below;
    // - a digital input follows an external device that drives it, else its pull-up (1) or
    //   pull-down (0); an input that is neither driven nor pulled floats and reads 0;
    // - a pin that is not digitally enabled (DEN = 0) reads 0.
    // An output wins over an external device driving the same pin.
    std::uint8_t levels() const { return levels_; }
    std::uint8_t driven() const;  // pins this port drives as outputs
    // nullopt: the device lets go of the pin. A pin past the eighth throws std::out_of_range.
    void drive(unsigned pin, std::optional<bool> level);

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
    std::uint8_t computeLevels() const;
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

    std::uint8_t externalDriven_ = 0;  // pins an external device drives
    std::uint8_t externalHigh_ = 0;    // and the level it drives them to

    std::uint8_t levels_ = 0;
    std::uint64_t dataReads_ = 0;

    alignas(4096) std::array<std::uint32_t, kPageWords> image_{};
};

}  // namespace sim
