#include "examples/i2c_eeprom/eeprom24.h"

#include "platform/i2c.h"

namespace {

constexpr unsigned kByteBits = 8;
constexpr std::uint32_t kByteMask = 0xFF;

// Carries out one command and tells whether it went through without an error; after an error
// that left the bus held, a STOP frees it.
bool run(std::uint32_t base, std::uint32_t command) {
    I2CMasterControl(base, command);
    while (I2CMasterBusy(base)) {}  // wait for the command to be carried out
    if (I2CMasterErr(base) == I2C_MASTER_ERR_NONE) return true;
    if (command != I2C_MASTER_CMD_SINGLE_SEND && command != I2C_MASTER_CMD_BURST_SEND_FINISH) {
        I2CMasterControl(base, I2C_MASTER_CMD_BURST_SEND_ERROR_STOP);
        while (I2CMasterBusy(base)) {}  // wait for the STOP
    }
    return false;
}

// START, the chip's address to write, the two address bytes; the bus is kept.
bool sendAddress(std::uint32_t base, std::uint16_t address) {
    I2CMasterSlaveAddrSet(base, EEPROM24_ADDRESS, false);
    I2CMasterDataPut(base, static_cast<std::uint8_t>(address >> kByteBits));
    if (!run(base, I2C_MASTER_CMD_BURST_SEND_START)) return false;
    I2CMasterDataPut(base, static_cast<std::uint8_t>(address & kByteMask));
    return run(base, I2C_MASTER_CMD_BURST_SEND_CONT);
}

}  // namespace

bool eeprom24Write(std::uint32_t i2cBase, std::uint16_t address, const std::uint8_t* data, std::uint32_t count) {
    if (count == 0 || !sendAddress(i2cBase, address)) return false;
    for (std::uint32_t n = 0; n < count; ++n) {
        I2CMasterDataPut(i2cBase, data[n]);
        if (!run(i2cBase, n + 1 == count ? I2C_MASTER_CMD_BURST_SEND_FINISH : I2C_MASTER_CMD_BURST_SEND_CONT))
            return false;
    }
    return true;
}

std::uint32_t eeprom24WaitReady(std::uint32_t i2cBase, std::uint32_t limit) {
    I2CMasterSlaveAddrSet(i2cBase, EEPROM24_ADDRESS, false);
    for (std::uint32_t poll = 1; poll <= limit; ++poll) {
        // The address alone, then a STOP: acknowledged once the write cycle is over.
        I2CMasterControl(i2cBase, I2C_MASTER_CMD_BURST_SEND_START);
        while (I2CMasterBusy(i2cBase)) {}  // wait for the address
        const bool ready = I2CMasterErr(i2cBase) == I2C_MASTER_ERR_NONE;
        I2CMasterControl(i2cBase, I2C_MASTER_CMD_BURST_SEND_ERROR_STOP);
        while (I2CMasterBusy(i2cBase)) {}  // wait for the STOP
        if (ready) return poll;
    }
    return 0;
}

bool eeprom24Read(std::uint32_t i2cBase, std::uint16_t address, std::uint8_t* data, std::uint32_t count) {
    if (count == 0 || !sendAddress(i2cBase, address)) return false;
    I2CMasterSlaveAddrSet(i2cBase, EEPROM24_ADDRESS, true);
    if (count == 1) {
        if (!run(i2cBase, I2C_MASTER_CMD_SINGLE_RECEIVE)) return false;
        data[0] = static_cast<std::uint8_t>(I2CMasterDataGet(i2cBase));
        return true;
    }
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint32_t command = n == 0           ? I2C_MASTER_CMD_BURST_RECEIVE_START
                                      : n + 1 == count ? I2C_MASTER_CMD_BURST_RECEIVE_FINISH
                                                       : I2C_MASTER_CMD_BURST_RECEIVE_CONT;
        if (!run(i2cBase, command)) return false;
        data[n] = static_cast<std::uint8_t>(I2CMasterDataGet(i2cBase));
    }
    return true;
}
