#pragma once
// I2C calls of the driver library, on any of the modules I2C0-I2C3: the master function, its SCL
// rate and its transfers, and the slave function.
#include <cstdint>

#include "board/regs/i2c.h"

// Turns the master function of the I2C module at base on (I2CMCR MFE), keeping the other bits.
void I2CMasterEnable(std::uint32_t base);

// Enables the master of the I2C module at base and sets its SCL rate from a module clock of
// i2cClock Hz: 400 kbit/s when fast is true, else 100 kbit/s.
void I2CMasterInitExpClk(std::uint32_t base, std::uint32_t i2cClock, bool fast);

// The address the master's next START sends (7 bits) and its direction: `receive` reads from it.
void I2CMasterSlaveAddrSet(std::uint32_t base, std::uint8_t address, bool receive);

// The byte the master sends next, and the byte it received last.
void I2CMasterDataPut(std::uint32_t base, std::uint8_t data);
std::uint32_t I2CMasterDataGet(std::uint32_t base);

// Master commands for I2CMasterControl: the I2CMCS values of each step of a transfer.
inline constexpr std::uint32_t I2C_MASTER_CMD_SINGLE_SEND = I2CMCS_STOP | I2CMCS_START | I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_SINGLE_RECEIVE = I2CMCS_STOP | I2CMCS_START | I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_SEND_START = I2CMCS_START | I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_SEND_CONT = I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_SEND_FINISH = I2CMCS_STOP | I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_SEND_ERROR_STOP = I2CMCS_STOP;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_RECEIVE_START = I2CMCS_ACK | I2CMCS_START | I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_RECEIVE_CONT = I2CMCS_ACK | I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_RECEIVE_FINISH = I2CMCS_STOP | I2CMCS_RUN;
inline constexpr std::uint32_t I2C_MASTER_CMD_BURST_RECEIVE_ERROR_STOP = I2CMCS_STOP;

// Starts the command; the master is busy until it has been carried out.
void I2CMasterControl(std::uint32_t base, std::uint32_t command);

// True while the master carries out a command.
bool I2CMasterBusy(std::uint32_t base);

// What went wrong in the last command, as I2CMCS's error bits: nothing while the master is busy.
inline constexpr std::uint32_t I2C_MASTER_ERR_NONE = 0;
inline constexpr std::uint32_t I2C_MASTER_ERR_ADDR_ACK = I2CMCS_ADRACK;  // nobody acknowledged the address
inline constexpr std::uint32_t I2C_MASTER_ERR_DATA_ACK = I2CMCS_DATACK;  // the data byte was not acknowledged
inline constexpr std::uint32_t I2C_MASTER_ERR_ARB_LOST = I2CMCS_ARBLST;  // another party held the data line
inline constexpr std::uint32_t I2C_MASTER_ERR_CLK_TOUT = I2CMCS_CLKTO;   // the clock was held low too long
std::uint32_t I2CMasterErr(std::uint32_t base);

// The levels of the module's two lines as its inputs see them (I2CMBMON): clock in bit 0, data
// in bit 1, each 1 while the line is high.
inline constexpr std::uint32_t I2C_MASTER_LINE_SCL = I2CMBMON_SCL;
inline constexpr std::uint32_t I2C_MASTER_LINE_SDA = I2CMBMON_SDA;
std::uint32_t I2CMasterLineStateGet(std::uint32_t base);

// The slave function: its own address (7 bits) set and the slave enabled, or enabled and
// disabled alone.
void I2CSlaveInit(std::uint32_t base, std::uint8_t ownAddress);
void I2CSlaveEnable(std::uint32_t base);
void I2CSlaveDisable(std::uint32_t base);

// What the slave waits for (I2CSCSR as read): a received byte to be taken, the byte the master
// reads next, and the first byte after the address.
inline constexpr std::uint32_t I2C_SLAVE_ACT_NONE = 0;
inline constexpr std::uint32_t I2C_SLAVE_ACT_RREQ = I2CSCSR_RREQ;
inline constexpr std::uint32_t I2C_SLAVE_ACT_TREQ = I2CSCSR_TREQ;
inline constexpr std::uint32_t I2C_SLAVE_ACT_RREQ_FBR = I2CSCSR_RREQ | I2CSCSR_FBR;
inline constexpr std::uint32_t I2C_SLAVE_ACT_OWN2SEL = I2CSCSR_OAR2SEL;
inline constexpr std::uint32_t I2C_SLAVE_ACT_QCMD = I2CSCSR_QCMDST;
inline constexpr std::uint32_t I2C_SLAVE_ACT_QCMD_DATA = I2CSCSR_QCMDRW;
std::uint32_t I2CSlaveStatus(std::uint32_t base);

// The byte the slave received (which lets the master go on), and the byte it sends next.
std::uint32_t I2CSlaveDataGet(std::uint32_t base);
void I2CSlaveDataPut(std::uint32_t base, std::uint8_t data);
