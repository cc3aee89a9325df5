/*
 * Makes the calibration EEPROM image of a simulated MLX90640 and decodes such an image into the
 * numbers the temperature formulas use. eepromImage packs the constants below, plus small
 * repeatable corrections for rows, columns and pixels, into bit fields of 16-bit words;
 * decodeCalibration takes the same fields apart, restores their signs and applies their scales.
 * The two must agree on each field's position and width. Fields the image leaves at zero are still
 * decoded, so they add nothing for this image but count in another.
 */
#include "sim/devices/mlx90640/calibration.h"

#include <cmath>

namespace sim::mlx90640 {

namespace {

// The calibration this image carries, as the fields hold it.
constexpr std::uint16_t kControlPowerOn = 0x1901;  // chess pattern, 18 bits, 2 Hz, subpage mode
constexpr std::uint16_t kI2cAddressWord = 0xBE00;  // the high byte of the address word as shipped
constexpr unsigned kAlphaPtatCode = 4;             // alphaPTAT = 4 / 4 + 8 = 9
// Powers of two: a step of a row or column correction is worth 4 counts, a step of a pixel's own
// is worth 1.
constexpr unsigned kOccScaleRow = 2, kOccScaleColumn = 2, kOccScalePixel = 0;
constexpr std::int16_t kOffsetAverage = 600;
constexpr unsigned kAlphaScaleCode = 6;  // alpha scale 2^(30 + 6)
constexpr unsigned kAccScalePixel = 4;
constexpr std::uint16_t kAlphaReference = 10307;  // 10307 / 2^36 = 1.5e-7
constexpr std::int16_t kGainWord = 6383;
constexpr std::int16_t kVptat25 = 12200;
constexpr unsigned kKvPtatCode = 22;        // 22 / 2^12 = 0.0054 per volt
constexpr unsigned kKtPtatCode = 336;       // 336 / 2^3 = 42 counts per kelvin
constexpr std::uint16_t kVddWord = 0x9D70;  // Kvdd -99 x 32 = -3168; VDD25 (112 - 256) x 32 - 8192 = -12800
constexpr std::uint16_t kKvWord = 0x4444;   // Kv 4 / 2^3 = 0.5 per volt in every parity
constexpr std::uint16_t kKtaWord = 0x5252;  // Kta 82 / 2^14 = 0.005 per kelvin in every parity
constexpr unsigned kResolution = 2, kKvScale = 3, kKtaScale1Code = 6, kKtaScale2 = 0;
constexpr int kCompensationOffset = -60;

// Bits above the field are masked off, so callers may pass a word with other fields still in it.
// Flipping the sign bit and subtracting its weight restores the sign: for 4 bits, 0xA becomes 2,
// and 2 - 8 = -6.
constexpr int signExtend(unsigned value, unsigned bits) {
    const unsigned sign = 1u << (bits - 1);
    return static_cast<int>((value & ((1u << bits) - 1)) ^ sign) - static_cast<int>(sign);
}

// The mask keeps a negative value's upper bits out of the neighbouring fields: -6 in 4 bits at
// shift 4 gives 0x00A0. A value too large for the field would lose its top bits, so it must fit.
constexpr std::uint16_t field(int value, unsigned bits, unsigned shift) {
    return static_cast<std::uint16_t>((static_cast<unsigned>(value) & ((1u << bits) - 1)) << shift);
}

// A fixed spread of small corrections, the same for every run: an LCG's top bits.
class Spread {
public:
    // Both ends are included: next(-6, 6) takes the remainder by 13 and gives -6 to 6. `high` must
    // not be below `low`. The state wraps at 32 bits, which unsigned arithmetic defines.
    int next(int low, int high) {
        state_ = state_ * 1103515245u + 12345u;
        return low + static_cast<int>((state_ >> 16) % static_cast<unsigned>(high - low + 1));
    }

private:
    std::uint32_t state_ = 0x90640;
};

// Addresses are the sensor's own word addresses, so the start of the EEPROM is subtracted to get
// an index.
std::uint16_t& at(Eeprom& ee, std::uint16_t address) { return ee[address - kEepromStart]; }
std::uint16_t at(std::span<const std::uint16_t, kEepromWords> ee, std::uint16_t address) {
    return ee[address - kEepromStart];
}

// Four signed nibbles a word, the first in bits 3:0.
int nibble(std::span<const std::uint16_t, kEepromWords> ee, std::uint16_t first, unsigned index) {
    // Index 6 reads the second word (6 / 4 = 1) shifted right by 8, which is bits 11:8.
    return signExtend(at(ee, static_cast<std::uint16_t>(first + index / 4)) >> (4 * (index % 4)), 4);
}

// Row and column parity counted from 1, as the Kta and Kv fields are laid out: odd rows in the
// high byte (nibble pair) of the first word.
unsigned parity(unsigned pixel) {
    const bool oddRow = (pixel / kColumns) % 2 == 0, oddColumn = (pixel % kColumns) % 2 == 0;
    return (oddRow ? 0 : 2) + (oddColumn ? 0 : 1);
}

}  // namespace

Eeprom eepromImage(std::uint8_t address) {
    // Starts from zeros, which the |= steps below rely on and which gives the fields not set here
    // their value.
    Eeprom ee{};
    at(ee, kEeControl1) = kControlPowerOn;
    // The address fills the low byte: 0x33 makes the word 0xBE33.
    at(ee, kEeI2cAddress) = kI2cAddressWord | address;
    at(ee, kEeScaleOcc) = field(kAlphaPtatCode, 4, 12) | field(kOccScaleRow, 4, 8) | field(kOccScaleColumn, 4, 4) |
                          field(kOccScalePixel, 4, 0);
    at(ee, kEeOffsetAverage) = static_cast<std::uint16_t>(kOffsetAverage);
    // One generator serves rows, columns and pixels in turn, so adding, removing or reordering
    // calls changes every correction drawn afterwards.
    Spread spread;
    // Four rows share a word, the first in the low nibble: row 5 goes to bits 7:4 of the second
    // word. nibble reads them back the same way.
    for (unsigned row = 0; row < kRows; ++row)
        at(ee, static_cast<std::uint16_t>(kEeOccRows + row / 4)) |= field(spread.next(-6, 6), 4, 4 * (row % 4));
    for (unsigned column = 0; column < kColumns; ++column)
        at(ee, static_cast<std::uint16_t>(kEeOccColumns + column / 4)) |=
            field(spread.next(-6, 6), 4, 4 * (column % 4));
    // The row and column scales of alpha stay zero, as do their correction words, so alpha varies
    // only by pixel here.
    at(ee, kEeScaleAcc) = field(kAlphaScaleCode, 4, 12) | field(kAccScalePixel, 4, 0);
    at(ee, kEeAlphaReference) = kAlphaReference;
    at(ee, kEeGain) = static_cast<std::uint16_t>(kGainWord);
    at(ee, kEeVptat25) = static_cast<std::uint16_t>(kVptat25);
    at(ee, kEePtat) = field(kKvPtatCode, 6, 10) | field(kKtPtatCode, 10, 0);
    at(ee, kEeVdd) = kVddWord;
    at(ee, kEeKv) = kKvWord;
    at(ee, kEeKtaOddRows) = kKtaWord;
    at(ee, kEeKtaEvenRows) = kKtaWord;
    at(ee, kEeScales) =
        field(kResolution, 2, 12) | field(kKvScale, 4, 8) | field(kKtaScale1Code, 4, 4) | field(kKtaScale2, 4, 0);
    // -60 in 10 bits is 0x3C4. The 6 bits above stay zero, so both compensation offsets decode to
    // -60.
    at(ee, kEeCompensationOffset) = field(kCompensationOffset, 10, 0);
    // A pixel's offset correction goes in bits 15:10 and its alpha correction in bits 9:4. Six
    // signed bits hold -32 to 31, so both ranges fit. Bits 3:1, its Kta correction, stay zero.
    for (unsigned pixel = 0; pixel < kPixels; ++pixel)
        at(ee, static_cast<std::uint16_t>(kEePixels + pixel)) =
            field(spread.next(-24, 24), 6, 10) | field(spread.next(-20, 20), 6, 4);
    return ee;
}

Calibration decodeCalibration(std::span<const std::uint16_t, kEepromWords> ee) {
    Calibration c{};
    const std::uint16_t vdd = at(ee, kEeVdd);
    c.kvdd = signExtend(vdd >> 8, 8) * 32.0;
    // The low byte is taken as unsigned and then lowered by 256, not sign-extended.
    c.vdd25 = ((vdd & 0xFF) - 256) * 32.0 - 8192.0;
    const std::uint16_t ptat = at(ee, kEePtat);
    c.kvPtat = signExtend(ptat >> 10, 6) / 4096.0;
    c.ktPtat = signExtend(ptat, 10) / 8.0;
    c.vptat25 = static_cast<std::int16_t>(at(ee, kEeVptat25));
    const std::uint16_t scaleOcc = at(ee, kEeScaleOcc);
    c.alphaPtat = (scaleOcc >> 12) / 4.0 + 8.0;
    const std::uint16_t scales = at(ee, kEeScales);
    c.resolution = (scales >> 12) & 0x3;
    c.gain = static_cast<std::int16_t>(at(ee, kEeGain));
    const std::uint16_t cp = at(ee, kEeCompensationOffset);
    c.compensationOffset[0] = signExtend(cp, 10);
    // The second offset is stored as a signed 6-bit difference from the first.
    c.compensationOffset[1] = c.compensationOffset[0] + signExtend(cp >> 10, 6);

    const double offsetAverage = static_cast<std::int16_t>(at(ee, kEeOffsetAverage));
    const unsigned occRow = (scaleOcc >> 8) & 0xF, occColumn = (scaleOcc >> 4) & 0xF, occPixel = scaleOcc & 0xF;
    const std::uint16_t scaleAcc = at(ee, kEeScaleAcc);
    const double alphaScale = std::ldexp(1.0, static_cast<int>((scaleAcc >> 12) + 30));
    const unsigned accRow = (scaleAcc >> 8) & 0xF, accColumn = (scaleAcc >> 4) & 0xF, accPixel = scaleAcc & 0xF;
    const double alphaReference = at(ee, kEeAlphaReference);
    // The stored Kta scale is 8 below the exponent used: code 6 means division by 2^14. The Kv
    // scale is used as it stands.
    const unsigned ktaScale1 = ((scales >> 4) & 0xF) + 8, ktaScale2 = scales & 0xF, kvScale = (scales >> 8) & 0xF;
    const std::uint16_t ktaOdd = at(ee, kEeKtaOddRows), ktaEven = at(ee, kEeKtaEvenRows);
    // Indexed by parity(): the high byte belongs to odd columns, the low byte to even ones. The Kv
    // nibbles below follow the same order, from the top.
    const std::array<int, 4> ktaByParity{signExtend(ktaOdd >> 8, 8), signExtend(ktaOdd, 8), signExtend(ktaEven >> 8, 8),
                                         signExtend(ktaEven, 8)};
    const std::uint16_t kv = at(ee, kEeKv);
    const std::array<int, 4> kvByParity{signExtend(kv >> 12, 4), signExtend(kv >> 8, 4), signExtend(kv >> 4, 4),
                                        signExtend(kv, 4)};
    for (unsigned pixel = 0; pixel < kPixels; ++pixel) {
        const unsigned row = pixel / kColumns, column = pixel % kColumns;
        const std::uint16_t word = at(ee, static_cast<std::uint16_t>(kEePixels + pixel));
        // ldexp multiplies by a power of two and is defined for negative corrections too. With
        // nibbles of -6 for the row and 3 for the column and a pixel value of 10, this image gives
        // 600 - 24 + 12 + 10 = 598.
        c.offset[pixel] = offsetAverage + std::ldexp(nibble(ee, kEeOccRows, row), static_cast<int>(occRow)) +
                          std::ldexp(nibble(ee, kEeOccColumns, column), static_cast<int>(occColumn)) +
                          std::ldexp(signExtend(word >> 10, 6), static_cast<int>(occPixel));
        // The corrections are added in the reference's units before the common division. A pixel
        // value of 20 at scale 4 adds 320, so alpha is 10627 / 2^36, about 1.55e-7.
        c.alpha[pixel] = (alphaReference + std::ldexp(nibble(ee, kEeAccRows, row), static_cast<int>(accRow)) +
                          std::ldexp(nibble(ee, kEeAccColumns, column), static_cast<int>(accColumn)) +
                          std::ldexp(signExtend(word >> 4, 6), static_cast<int>(accPixel))) /
                         alphaScale;
        // The parity's shared value plus the pixel's own 3-bit correction, which is zero in this
        // image, leaving 82 / 2^14 for all pixels.
        c.kta[pixel] =
            (ktaByParity[parity(pixel)] + std::ldexp(signExtend(word >> 1, 3), static_cast<int>(ktaScale2))) /
            std::ldexp(1.0, static_cast<int>(ktaScale1));
        // Kv has no correction per pixel, so pixels of one parity share a value.
        c.kv[pixel] = kvByParity[parity(pixel)] / std::ldexp(1.0, static_cast<int>(kvScale));
    }
    return c;
}

}  // namespace sim::mlx90640
