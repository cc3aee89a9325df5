// The EEPROM dump and the calibration fields that supply voltage and ambient temperature need.
#include "platform/mlx90640/bus_result.h"
#include "platform/mlx90640/i2c_driver.h"
#include "platform/mlx90640/mlx90640_api.h"
#include "platform/mlx90640/mlx90640_map.h"

namespace {

// The EEPROM holds both supply values in steps of 32; vdd25 also has an offset of 8192 to take
// off.
constexpr int kVddScale = 1 << 5;
constexpr int kVdd25Offset = 1 << 13;
constexpr unsigned kByteBits = 8;
constexpr unsigned kLowByte = 0xFF;
constexpr int kByteRange = 1 << kByteBits;
constexpr float kKvPtatScale = 1 << 12;
constexpr float kKtPtatScale = 1 << 3;
constexpr float kAlphaPtatScale = 1 << 2;
constexpr float kAlphaPtatOffset = 8;
constexpr unsigned kKvPtatShift = 10;
constexpr unsigned kKvPtatBits = 6;
constexpr unsigned kKtPtatBits = 10;
constexpr unsigned kAlphaPtatShift = 12;

// The field of `bits` bits read as a two's complement number.
int signedField(unsigned field, unsigned bits) {
    // Masks first, so a caller need only shift the field down: six bits 0x3F give 63, which is at
    // least 32, hence 63 - 64 = -1.
    const int value = static_cast<int>(field & ((1u << bits) - 1));
    return value >= (1 << (bits - 1)) ? value - (1 << bits) : value;
}

std::uint16_t word(const std::uint16_t* eeData, std::uint16_t address) {
    // No range check: the address must lie in the dumped EEPROM range, as 0x2433 does, giving
    // index 51.
    return eeData[address - MLX90640_EEPROM_START];
}

}  // namespace

int MLX90640_DumpEE(std::uint8_t slaveAddr, std::uint16_t* eeData) {
    return busResult(MLX90640_I2CRead(slaveAddr, MLX90640_EEPROM_START, MLX90640_EEPROM_WORDS, eeData));
}

int MLX90640_ExtractParameters(const std::uint16_t* eeData, paramsMLX90640* mlx90640) {
    const std::uint16_t vdd = word(eeData, EE_VDD);
    // A word of 0x9C70 gives kVdd = -100 x 32 = -3200 and vdd25 = (112 - 256) x 32 - 8192 =
    // -12800; the extremes of both fit 16 bits.
    mlx90640->kVdd = static_cast<std::int16_t>(signedField(vdd >> kByteBits, kByteBits) * kVddScale);
    mlx90640->vdd25 =
        static_cast<std::int16_t>((static_cast<int>(vdd & kLowByte) - kByteRange) * kVddScale - kVdd25Offset);

    const std::uint16_t ptat = word(eeData, EE_PTAT);
    mlx90640->KvPTAT = static_cast<float>(signedField(ptat >> kKvPtatShift, kKvPtatBits)) / kKvPtatScale;
    mlx90640->KtPTAT = static_cast<float>(signedField(ptat, kKtPtatBits)) / kKtPtatScale;
    mlx90640->vPTAT25 = static_cast<std::int16_t>(word(eeData, EE_VPTAT25));
    // Four unsigned bits in quarters above 8, so the range is 8 to 11.75.
    mlx90640->alphaPTAT =
        static_cast<float>(word(eeData, EE_ALPHA_PTAT) >> kAlphaPtatShift) / kAlphaPtatScale + kAlphaPtatOffset;
    mlx90640->resolutionEE =
        static_cast<std::uint8_t>((word(eeData, EE_RESOLUTION) >> EE_RESOLUTION_SHIFT) & EE_RESOLUTION_MASK);

    // Both are divisors in the voltage and temperature formulas. The fields have been filled even
    // when this returns -1.
    return mlx90640->kVdd == 0 || mlx90640->KtPTAT == 0.0f ? -1 : 0;
}
