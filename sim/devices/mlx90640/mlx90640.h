#pragma once
// The MLX90640 thermal sensor array as an I2C target. Its memory is 16-bit words at 16-bit
// addresses, each sent high byte first: a write is the word address and one data word (more words
// go to the following addresses), a read the word address, a repeated START and as many words as
// the master takes, the address counting up. The sensor starts measuring 80 ms after power-on and
// then measures one subpage every refresh period of its control register: the pixels of that
// subpage (chess or interleaved pattern) and the subpage's row of auxiliary words go to RAM, and
// the status register shows the subpage with the new-data bit, which the host clears by writing
// the register. A general-call reset puts it back to its power-on state.
//
// What it measures comes from its Scene through the forward model (frame_model.h). For tests it
// can be made to fail: absent (acknowledges nothing), acknowledging no more than the first N - 1
// bytes written to it in a transaction, or holding the clock line low for good.
//
// Scenario steps `scene ambient TEMP`, `scene hotspot [ROW,COL] [TEMP] [radius R]` and
// `sensor fault absent|nack N|hold-scl|none` (each may be held `for DURATION`), the interactive
// key t (a scene command typed on the status line, or + or - to warm or cool the hot spot), its
// scene on the status line and "sensor" in the state.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/devices/device.h"
#include "sim/devices/mlx90640/calibration.h"
#include "sim/devices/mlx90640/memory_map.h"
#include "sim/devices/mlx90640/scene.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"

namespace sim {

class Mlx90640 : public Device, private I2cTarget {
public:
    static constexpr Time kBootTime = milliseconds(80);

    struct Faults {
        bool absent = false;
        // The first byte written in a transaction that it does not acknowledge, with every one
        // after it (1 = the first after the address); 0: none.
        unsigned nackByte = 0;
        bool holdClock = false;
    };

    Mlx90640(std::string name, Clock& clock, I2cBus& bus, std::uint8_t address, Terminal& scl, Terminal& sda);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);
    ~Mlx90640() override;

    std::uint8_t address() const { return address_; }
    const mlx90640::Scene& scene() const { return scene_; }
    void setScene(const mlx90640::Scene& scene) { scene_ = scene; }
    const Faults& faults() const { return faults_; }
    void setFaults(const Faults& faults);

    // Back to the power-on state: registers from the EEPROM, status clear, RAM kept, measuring
    // again after the boot time. A general call with the reset command does the same.
    void reset();

    // A word as a read over the bus would give it now.
    std::uint16_t word(std::uint16_t address) const;
    std::uint16_t status() const { return status_; }
    std::uint16_t control() const { return control_; }
    // Subpages measured since power-on, and the time of one refresh period at the control
    // register's rate.
    std::uint64_t measurements() const { return measurements_; }
    Time refreshPeriod() const;
    // Each pixel's object temperature as a host computes it from the words in RAM with the
    // calibration (at the ambient they were measured at): what the sensor measures, row by row;
    // nullopt for every pixel until both subpages have been measured, and for one whose word stands
    // for no temperature.
    std::array<std::optional<double>, mlx90640::kPixels> measuredCelsius() const;

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceAction> parseAction(std::string_view verb, StepWords& words) override;
    std::vector<DeviceKey> keys() override;
    std::vector<std::string> verbs() const override { return {"scene", "sensor"}; }

private:
    enum class Phase { Idle, AddressHigh, AddressLow, DataHigh, DataLow, Read, GeneralCall };

    // I2cTarget
    bool addressed(bool read) override;
    bool generalCall() override;
    bool written(std::uint8_t byte) override;
    std::uint8_t read(bool acknowledged) override;
    void stopped() override;
    bool wouldAcknowledgeAddress(bool read) const override;
    bool wouldTakeGeneralCall() const override { return !faults_.absent; }
    bool wouldAcknowledge(std::uint8_t byte) const override;
    std::uint8_t nextByte() const override;
    void driveData(Drive drive) override { sda_.drive(drive); }

    std::string describeScene() const;
    std::string describeFaults() const;
    void writeWord(std::uint16_t address, std::uint16_t value);
    void measure();
    void scheduleMeasurement(Time delay);
    bool inSubpage(unsigned pixel, unsigned subpage) const;

    Clock& clock_;
    I2cBus& bus_;
    const std::uint8_t address_;
    Terminal& scl_;
    Terminal& sda_;
    const mlx90640::Eeprom eeprom_;
    const mlx90640::Calibration calibration_;
    mlx90640::Scene scene_;
    Faults faults_;

    std::array<std::uint16_t, mlx90640::kRamWords> ram_{};
    double measuredAmbient_ = 25.0;  // the ambient of the latest measurement
    std::uint16_t status_ = mlx90640::kPowerOnStatus;
    std::uint16_t control_;
    std::uint16_t i2cConfig_;
    unsigned nextSubpage_ = 0;
    std::uint64_t measurements_ = 0;
    Clock::EventId measurement_ = 0;

    Phase phase_ = Phase::Idle;
    std::uint16_t pointer_ = 0;   // the word address the next data word goes to or comes from
    std::uint16_t incoming_ = 0;  // high byte of a word being written
    std::uint16_t outgoing_ = 0;  // word being read, latched with its high byte
    bool lowNext_ = false;        // the next byte read is the low byte of outgoing_
    unsigned bytesWritten_ = 0;   // in this transaction, after the address byte
};

}  // namespace sim
