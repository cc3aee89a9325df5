#pragma once
// One GPIO port (eight pins): its registers, what it drives onto each pin, and what each pin reads.
// The port does not resolve levels itself: the board joins each pin to a net, hands it the port's
// drive and sets the pin's input from the net's level.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "board/regs/gpio.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/wires/net.h"

namespace sim {

class GpioPort : public RegisterBlock {
public:
    static constexpr unsigned kPins = 8;
    static constexpr std::size_t kImageWords = 256;  // the GPIODATA aliases: the first 1 KB of the page

    struct LevelChange {
        Time at;
        std::uint8_t before;
        std::uint8_t after;
    };

    GpioPort(char letter, Clock& clock);
    // Port A for instance 0, B for 1, ...
    static std::unique_ptr<Block> build(const BlockSite& site);
    GpioPort(const GpioPort&) = delete;
    GpioPort& operator=(const GpioPort&) = delete;

    // GPIODATA's aliases here, every other register from the port's register table.
    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;
    void writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) override;
    std::optional<std::uint32_t> peek(std::uint32_t offset) override;
    // A GPIODATA read through read() is counted (dataReads), so never steady. A GPIODATA write
    // changes nothing when the pins it selects already hold what it writes: the data register,
    // the drives and the levels stay, and the port emits nothing.
    bool readIsSteady(std::uint32_t offset) override;
    bool writeChangesNothing(std::uint32_t offset, std::uint32_t value) override;
    // Every register and GPIODATA back to its reset value (the special pins' alternate functions
    // included); the pins' inputs stay as the nets have them.
    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    void addState(BlockState& state) const override;

    // GPIODATA's aliases, each word what a read of it returns: the masked levels. The port's
    // other registers, and the offsets without one, are read through read().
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
    // Emitted after a change of what the pins are set to: GPIOAFSEL, GPIODEN, GPIOAMSEL or
    // GPIOPCTL, for those who follow a pin to the function it carries.
    Signal<> functionsChanged;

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
    std::uint8_t dir() const { return reg(GPIODIR); }
    std::uint8_t afsel() const { return reg(GPIOAFSEL); }
    std::uint8_t odr() const { return reg(GPIOODR); }
    std::uint8_t pur() const { return reg(GPIOPUR); }
    std::uint8_t pdr() const { return reg(GPIOPDR); }
    std::uint8_t den() const { return reg(GPIODEN); }
    std::uint8_t amsel() const { return reg(GPIOAMSEL); }
    std::uint32_t pctl() const { return registers().value(GPIOPCTL); }
    std::uint8_t cr() const { return reg(GPIOCR); }
    bool locked() const { return registers().value(GPIOLOCK) == GPIOLOCK_LOCKED; }
    // What the pin is set to: "analog", "disabled" (not digital), "gpio_in", "gpio_out", or the
    // alternate function's name ("U0TX", "af8").
    std::string pinFunction(unsigned pin) const;
    // The port's interrupt line (GPIOMIS not 0), emitted whenever it changes.
    Signal<bool> interruptChanged;
    // An interrupt event (as GPIOIS, GPIOIBE and GPIOIEV detect it, masked or not) on a pin whose
    // GPIOADCCTL bit is set: the ADCs' GPIO trigger.
    Signal<> adcTrigger;

private:
    std::uint8_t reg(std::uint32_t offset) const { return static_cast<std::uint8_t>(registers().value(offset)); }
    // Recomputes the drives, rewrites the image and tells the listeners. Every change of the
    // registers ends here.
    void update();
    void refreshLevels();
    // Keeps the pins of a commit-protected register whose GPIOCR bit is 0 as they were.
    void keepUncommitted(std::uint32_t offset, std::uint32_t before);
    // Setting a bit in one register of `group` clears it in the others (pull-up and pull-down;
    // the three drive strengths).
    void clearOthers(std::uint32_t offset, std::uint32_t written, std::span<const std::uint32_t> group);
    void latchEdges(std::uint8_t before, std::uint8_t after);

    const char letter_;
    Clock& clock_;
    const std::uint8_t protectedPins_;  // pins whose GPIOCR bit is writable

    std::uint8_t data_ = 0;
    bool interrupt_ = false;
    std::uint8_t ris_ = 0;  // edge-triggered bits latched until GPIOICR clears them; level bits follow the pins

    static constexpr unsigned kFunctions = GPIOPCTL_PMC_M + 1;  // GPIOPCTL codes of one pin
    // What each alternate function of each pin drives; code 0 is the pin's GPIO, never set.
    std::array<std::array<Drive, kFunctions>, kPins> alternate_{};
    std::array<Drive, kPins> drives_{};
    std::uint64_t mux_ = 0;  // GPIOPCTL, GPIOAFSEL, GPIODEN and GPIOAMSEL as last told
    std::uint8_t inputHigh_ = 0;

    std::uint8_t levels_ = 0;
    std::uint64_t dataReads_ = 0;

    alignas(4096) std::array<std::uint32_t, kImageWords> image_{};
};

}  // namespace sim
