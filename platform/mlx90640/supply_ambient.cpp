// Supply voltage and ambient temperature from a frame's auxiliary words and the calibration.
#include "platform/mlx90640/mlx90640_api.h"
#include "platform/mlx90640/mlx90640_map.h"

namespace {

constexpr float kNominalVdd = 3.3f;
constexpr float kPtatArtScale = 1 << 18;
constexpr float kReferenceTa = 25.0f;

float ramWord(const std::int16_t* frameData, std::uint16_t address) {
    return static_cast<float>(frameData[address - MLX90640_RAM_START]);
}

// Vdd - 3.3 V. VDDpix is measured at the ADC resolution control register 1 sets; the calibration
// was made at the EEPROM's.
float supplyDeviation(const std::int16_t* frameData, const paramsMLX90640* params) {
    const auto control = static_cast<std::uint16_t>(frameData[MLX90640_FRAME_CONTROL]);
    const unsigned resolutionReg = (control >> CONTROL1_RESOLUTION_SHIFT) & CONTROL1_RESOLUTION_MASK;
    const float correction = static_cast<float>(1u << params->resolutionEE) / static_cast<float>(1u << resolutionReg);
    return (correction * ramWord(frameData, MLX90640_RAM_VDD_PIX) - params->vdd25) / params->kVdd;
}

}  // namespace

float MLX90640_GetVdd(const std::int16_t* frameData, const paramsMLX90640* params) {
    return supplyDeviation(frameData, params) + kNominalVdd;
}

float MLX90640_GetTa(const std::int16_t* frameData, const paramsMLX90640* params) {
    const float deltaV = supplyDeviation(frameData, params);
    const float vptat = ramWord(frameData, MLX90640_RAM_TA_PTAT);
    const float vbe = ramWord(frameData, MLX90640_RAM_TA_VBE);
    const float vptatArt = vptat / (vptat * params->alphaPTAT + vbe) * kPtatArtScale;
    return (vptatArt / (1 + params->KvPTAT * deltaV) - params->vPTAT25) / params->KtPTAT + kReferenceTa;
}
