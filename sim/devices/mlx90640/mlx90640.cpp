/*
 * Plays the sensor's side of the bus and its measuring cycle. A clock event runs measure, which
 * fills ram_ and status_ from the scene, and then books the next one at the rate held in control_.
 * Bus bytes move phase_ through a transaction: written bytes build pointer_ and then data words
 * for writeWord, while reads fetch words from pointer_ onwards. The two sides meet in ram_,
 * status_ and control_, so a host's register write shapes the measurements that follow.
 */
#include "sim/devices/mlx90640/mlx90640.h"

#include <utility>

#include "board/regs/i2c.h"
#include "sim/devices/mlx90640/frame_model.h"

namespace sim {

using namespace mlx90640;

namespace {

constexpr Time kSlowestPeriod = seconds(2);  // 0.5 Hz; each step of the rate code halves it

}  // namespace

// eeprom_ must be initialised before calibration_, control_ and i2cConfig_, which are read from
// it; the member order in the class ensures this.
Mlx90640::Mlx90640(std::string name, Clock& clock, I2cBus& bus, std::uint8_t address, Terminal& scl, Terminal& sda)
    : Device(std::move(name)),
      clock_(clock),
      bus_(bus),
      address_(address),
      scl_(scl),
      sda_(sda),
      eeprom_(eepromImage(address)),
      calibration_(decodeCalibration(eeprom_)),
      control_(eepromWord(eeprom_, kEeControl1)),
      i2cConfig_(eepromWord(eeprom_, kEeI2cConfig)) {
    bus_.attach(address_, *this);
    // The power-on control value 0x1901 holds rate code 2, a period of 500 ms, so the first
    // measurement comes 580 ms after construction.
    scheduleMeasurement(kBootTime + refreshPeriod());
}

Mlx90640::~Mlx90640() {
    bus_.detach(*this);
    // The pending event captures this, so it must not outlive the object.
    if (measurement_) clock_.cancel(measurement_);
}

void Mlx90640::setFaults(const Faults& faults) {
    faults_ = faults;
    scl_.drive(faults_.holdClock ? Drive::Low : Drive::None);
}

void Mlx90640::reset() {
    status_ = kPowerOnStatus;
    control_ = eepromWord(eeprom_, kEeControl1);
    i2cConfig_ = eepromWord(eeprom_, kEeI2cConfig);
    nextSubpage_ = 0;
    scheduleMeasurement(kBootTime + refreshPeriod());
}

Time Mlx90640::refreshPeriod() const {
    return kSlowestPeriod / (std::uint64_t{1} << ((control_ >> kControlRefreshShift) & kControlRefreshField));
}

// Cancelling first keeps at most one measurement pending, so a reset or a start request restarts
// the wait instead of adding a second cycle.
void Mlx90640::scheduleMeasurement(Time delay) {
    if (measurement_) clock_.cancel(measurement_);
    measurement_ = clock_.scheduleIn(delay, [this] {
        // Cleared first, since this event has fired and the rescheduling below must not try to
        // cancel it.
        measurement_ = 0;
        measure();
        scheduleMeasurement(refreshPeriod());
    });
}

bool Mlx90640::inSubpage(unsigned pixel, unsigned subpage) const {
    const unsigned row = pixel / kColumns, column = pixel % kColumns;
    // Pixel 33 (row 1, column 1) is in subpage 0 of the chess pattern but in subpage 1 of the
    // interleaved one.
    const unsigned pattern = (control_ & kControlChessPattern) ? row + column : row;
    return pattern % 2 == subpage;
}

void Mlx90640::measure() {
    ++measurements_;
    const bool subpages = control_ & kControlSubpageMode;
    unsigned subpage = 0;
    if (subpages && (control_ & kControlSubpageRepeat)) {
        subpage = ((control_ >> kControlSubpageShift) & kControlSubpageField) % 2;
    } else if (subpages) {
        subpage = nextSubpage_;
        nextSubpage_ ^= 1;
    }
    // Data not read yet stays unless the host allowed it to be overwritten.
    const bool overwrite = status_ & kStatusOverwrite;
    if (((status_ & kStatusNewData) || (control_ & kControlDataHold)) && !overwrite) return;

    for (unsigned pixel = 0; pixel < kPixels; ++pixel) {
        // Pixels of the other subpage keep the words they already had.
        if (subpages && !inSubpage(pixel, subpage)) continue;
        const double object = scene_.objectTemperature(pixel / kColumns, pixel % kColumns);
        ram_[pixel] = static_cast<std::uint16_t>(pixelWord(calibration_, pixel, object, scene_.ambient));
    }
    // Kept because the scene may change before measuredCelsius decodes these words.
    measuredAmbient_ = scene_.ambient;
    const unsigned resolution = (control_ >> kControlResolutionShift) & kControlResolutionField;
    const AuxWords aux = auxWords(calibration_, scene_.ambient, resolution);
    const auto put = [this](std::uint16_t address, std::int16_t value) {
        ram_[address - kRamStart] = static_cast<std::uint16_t>(value);
    };
    // Each subpage brings its own row of auxiliary words; a whole frame brings both.
    if (!subpages || subpage == 0) {
        put(kTaVbe, aux.taVbe);
        put(kCompensationPixel0, aux.compensation[0]);
        put(kGain, aux.gain);
    }
    if (!subpages || subpage == 1) {
        put(kTaPtat, aux.taPtat);
        put(kCompensationPixel1, aux.compensation[1]);
        put(kVddPix, aux.vddPix);
    }
    status_ = static_cast<std::uint16_t>((status_ & ~kStatusSubpageMask) | subpage | kStatusNewData);
}

std::uint16_t Mlx90640::word(std::uint16_t address) const {
    if (address >= kRamStart && address < kRamStart + kRamWords) return ram_[address - kRamStart];
    if (address >= kEepromStart && address < kEepromStart + kEepromWords) return eeprom_[address - kEepromStart];
    switch (address) {
    case kStatus: return status_;
    case kControl1: return control_;
    case kI2cConfig: return i2cConfig_;
    default: return 0;  // ROM, the other registers and the gaps read 0 in this model
    }
}

void Mlx90640::writeWord(std::uint16_t address, std::uint16_t value) {
    switch (address) {
    // With status 0x0009, writing 0x0030 leaves 0x0011: new data cleared, overwriting allowed,
    // subpage 1 kept. The start bit is acted on but not stored.
    case kStatus:
        // The subpage bits are the sensor's; the host can clear the new-data bit but not set it.
        status_ = static_cast<std::uint16_t>((status_ & (kStatusSubpageMask | (value & kStatusNewData))) |
                                             (value & kStatusOverwrite));
        if (value & kStatusStart) scheduleMeasurement(refreshPeriod());
        break;
    // A new rate applies from the next scheduling; a measurement already pending keeps its delay.
    case kControl1: control_ = value; break;
    case kI2cConfig: i2cConfig_ = value; break;
    default: break;  // RAM, ROM and EEPROM take no writes in this model
    }
}

bool Mlx90640::addressed(bool read) {
    if (!wouldAcknowledgeAddress(read)) return false;
    bytesWritten_ = 0;
    // pointer_ is left alone, so a read after a repeated START begins at the address just written.
    phase_ = read ? Phase::Read : Phase::AddressHigh;
    lowNext_ = false;
    return true;
}

bool Mlx90640::generalCall() {
    if (!wouldTakeGeneralCall()) return false;
    bytesWritten_ = 0;
    phase_ = Phase::GeneralCall;
    return true;
}

bool Mlx90640::wouldAcknowledgeAddress(bool) const { return !faults_.absent; }

bool Mlx90640::wouldAcknowledge(std::uint8_t byte) const {
    // With nackByte 3 the two address bytes are acknowledged and the first data byte is refused.
    if (faults_.nackByte && bytesWritten_ + 1 >= faults_.nackByte) return false;
    switch (phase_) {
    case Phase::GeneralCall: return byte == I2C_GENERAL_CALL_RESET;
    case Phase::AddressHigh:
    case Phase::AddressLow:
    case Phase::DataHigh:
    case Phase::DataLow: return true;
    case Phase::Idle:
    case Phase::Read: break;
    }
    return false;
}

bool Mlx90640::written(std::uint8_t byte) {
    // Asked before the count goes up, because wouldAcknowledge adds the current byte itself.
    const bool acknowledged = wouldAcknowledge(byte);
    ++bytesWritten_;
    if (!acknowledged) return false;
    switch (phase_) {
    case Phase::GeneralCall: reset(); break;
    case Phase::AddressHigh:
        pointer_ = static_cast<std::uint16_t>(byte << 8);
        phase_ = Phase::AddressLow;
        break;
    case Phase::AddressLow:
        pointer_ |= byte;
        phase_ = Phase::DataHigh;
        break;
    case Phase::DataHigh:
        incoming_ = static_cast<std::uint16_t>(byte << 8);
        phase_ = Phase::DataLow;
        break;
    case Phase::DataLow:
        // A word reaches writeWord only with its low byte, so a transaction ending after the high
        // byte changes nothing for that word.
        writeWord(pointer_++, incoming_ | byte);
        phase_ = Phase::DataHigh;
        break;
    case Phase::Idle:
    case Phase::Read: break;
    }
    return true;
}

std::uint8_t Mlx90640::nextByte() const {
    if (phase_ != Phase::Read) return 0xFF;  // SDA left to its pull-up
    // A word is taken whole as its high byte goes out.
    return lowNext_ ? static_cast<std::uint8_t>(outgoing_) : static_cast<std::uint8_t>(word(pointer_) >> 8);
}

std::uint8_t Mlx90640::read(bool acknowledged) {
    const std::uint8_t byte = nextByte();
    if (phase_ != Phase::Read) return byte;
    // Latching the word keeps both bytes from one value even if a measurement rewrites RAM between
    // them; the pointer moves on only after the low byte.
    if (!lowNext_)
        outgoing_ = word(pointer_);
    else
        ++pointer_;
    lowNext_ = !lowNext_;
    // A byte the master does not acknowledge is the last one it wants.
    if (!acknowledged) phase_ = Phase::Idle;
    return byte;
}

void Mlx90640::stopped() { phase_ = Phase::Idle; }

std::array<std::optional<double>, kPixels> Mlx90640::measuredCelsius() const {
    // Until both subpages have been measured, half the words are no measurement yet.
    constexpr std::uint64_t kWholeFrame = 2;
    std::array<std::optional<double>, kPixels> celsius;
    // Pixel words start at the first RAM word, so the pixel number indexes ram_ directly.
    for (unsigned pixel = 0; pixel < kPixels; ++pixel)
        if (measurements_ >= kWholeFrame)
            celsius[pixel] =
                objectCelsius(calibration_, pixel, static_cast<std::int16_t>(ram_[pixel]), measuredAmbient_);
    return celsius;
}

}  // namespace sim
