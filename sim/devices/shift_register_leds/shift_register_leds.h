#pragma once
// A 74HC595 shift register driving eight LEDs, one on each output QA-QH (lit while the output is
// high). Each rising edge of SRCLK shifts SER into QA's stage and every stage one on; a rising
// edge of RCLK copies the stages to the outputs, which hold until the next. The register is a
// target on the SPI bus of its SRCLK and SER nets, always listening (it has no chip select);
// RCLK may be any pin, such as the SSI's SSInFss, which rises at the end of each word. OE is
// tied low and SRCLR high on the board, so the outputs always show the latches. Scenario step
// `expect leds "BITS" [within DURATION]`, "leds" in the state and on the status line, QH first:
// the string reads as the byte last shifted in, most significant bit first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/devices/device.h"
#include "sim/time/clock.h"
#include "sim/wires/spi_bus.h"

namespace sim {

class ShiftRegisterLeds : public Device, private SpiTarget {
public:
    static constexpr unsigned kOutputs = 8;

    struct Change {
        Time at;
        std::uint8_t outputs;  // QA in bit 0 ... QH in bit 7
        bool operator==(const Change&) const = default;
    };

    // `bus`: the SPI bus on the SRCLK and SER nets; `latch`: the RCLK terminal.
    ShiftRegisterLeds(std::string name, SpiBus& bus, Terminal& latch);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);
    ~ShiftRegisterLeds() override;

    std::uint8_t outputs() const { return history_.back().outputs; }
    std::uint8_t stages() const { return stages_; }
    // Every value the outputs have shown, from 0 at construction.
    const std::vector<Change>& history() const { return history_; }
    // "00000001" for QA alone lit: QH first.
    static std::string bits(std::uint8_t outputs);

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<std::string> expectations() const override { return {"leds"}; }

private:
    void sampled(bool bit) override;
    void latched(const Net::Change& change);

    SpiBus& bus_;
    std::uint8_t stages_ = 0;
    bool latchHigh_;
    std::vector<Change> history_{{Time{}, 0}};
    Subscription latchWatch_;
};

}  // namespace sim
