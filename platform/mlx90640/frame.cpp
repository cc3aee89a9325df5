// Frame acquisition: the sensor measures one subpage per refresh period and flags it in the
// status register; the host reads it and clears the flag to take the next.
#include "platform/mlx90640/bus_result.h"
#include "platform/mlx90640/i2c_driver.h"
#include "platform/mlx90640/mlx90640_api.h"
#include "platform/mlx90640/mlx90640_map.h"

namespace {

int readWord(std::uint8_t slaveAddr, std::uint16_t address, std::uint16_t& value) {
    return busResult(MLX90640_I2CRead(slaveAddr, address, 1, &value));
}

// Polls the status register until a new subpage is flagged; leaves the status read last.
int waitForNewData(std::uint8_t slaveAddr, std::uint16_t& status) {
    do {
        if (const int rc = readWord(slaveAddr, MLX90640_STATUS, status); rc != 0) return rc;
    } while ((status & STATUS_NEW_DATA) == 0);
    return 0;
}

// Clears the new-data flag, keeping the overwrite setting; the subpage bits are the sensor's.
int clearNewData(std::uint8_t slaveAddr, std::uint16_t status) {
    return busResult(MLX90640_I2CWrite(slaveAddr, MLX90640_STATUS, status & STATUS_OVERWRITE_EN));
}

int controlField(std::uint8_t slaveAddr, unsigned shift, unsigned mask) {
    std::uint16_t control = 0;
    if (const int rc = readWord(slaveAddr, MLX90640_CONTROL1, control); rc != 0) return rc;
    return static_cast<int>((control >> shift) & mask);
}

}  // namespace

int MLX90640_GetRefreshRate(std::uint8_t slaveAddr) {
    return controlField(slaveAddr, CONTROL1_REFRESH_SHIFT, CONTROL1_REFRESH_MASK);
}

int MLX90640_GetCurMode(std::uint8_t slaveAddr) {
    return controlField(slaveAddr, CONTROL1_PATTERN_SHIFT, CONTROL1_PATTERN_MASK);
}

int MLX90640_SynchFrame(std::uint8_t slaveAddr) {
    std::uint16_t status = 0;
    if (const int rc = readWord(slaveAddr, MLX90640_STATUS, status); rc != 0) return rc;
    if (const int rc = clearNewData(slaveAddr, status); rc != 0) return rc;
    return waitForNewData(slaveAddr, status);
}

int MLX90640_TriggerMeasurement(std::uint8_t slaveAddr) {
    std::uint16_t status = 0;
    if (const int rc = readWord(slaveAddr, MLX90640_STATUS, status); rc != 0) return rc;
    return busResult(MLX90640_I2CWrite(slaveAddr, MLX90640_STATUS, (status & STATUS_OVERWRITE_EN) | STATUS_START_MEAS));
}

int MLX90640_GetFrameData(std::uint8_t slaveAddr, std::int16_t* frameData) {
    std::uint16_t status = 0;
    if (const int rc = waitForNewData(slaveAddr, status); rc != 0) return rc;

    // The frame's words are the sensor's signed 16-bit values; the bus delivers their bits.
    auto* words = reinterpret_cast<std::uint16_t*>(frameData);
    if (const int rc = busResult(MLX90640_I2CRead(slaveAddr, MLX90640_RAM_START, MLX90640_RAM_WORDS, words)); rc != 0)
        return rc;
    if (const int rc = readWord(slaveAddr, MLX90640_CONTROL1, words[MLX90640_FRAME_CONTROL]); rc != 0) return rc;
    const int subpage = status & STATUS_SUBPAGE_MASK;
    frameData[MLX90640_FRAME_SUBPAGE] = static_cast<std::int16_t>(subpage);

    if (const int rc = clearNewData(slaveAddr, status); rc != 0) return rc;
    return subpage;
}
