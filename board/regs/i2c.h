#pragma once
// I2C0-I2C3: master and slave registers, and the module's identification and configuration; the
// same layout in every module.
#include <cstdint>

inline constexpr std::uint32_t I2C0_BASE = 0x40020000;
inline constexpr std::uint32_t I2C1_BASE = 0x40021000;
inline constexpr std::uint32_t I2C2_BASE = 0x40022000;
inline constexpr std::uint32_t I2C3_BASE = 0x40023000;

// NVIC interrupt numbers: each module's master and slave share one.
inline constexpr std::uint32_t I2C0_IRQ = 8;
inline constexpr std::uint32_t I2C1_IRQ = 37;
inline constexpr std::uint32_t I2C2_IRQ = 68;
inline constexpr std::uint32_t I2C3_IRQ = 69;

// Master.
inline constexpr std::uint32_t I2CMSA      = 0x000;  // (R/W) slave address, bit 0 = receive
inline constexpr std::uint32_t I2CMCS      = 0x004;  // (R) status / (W) control
inline constexpr std::uint32_t I2CMDR      = 0x008;  // (R/W) data
inline constexpr std::uint32_t I2CMTPR     = 0x00C;  // (R/W) timer period
inline constexpr std::uint32_t I2CMIMR     = 0x010;  // (R/W) interrupt mask
inline constexpr std::uint32_t I2CMRIS     = 0x014;  // (RO) raw interrupt status
inline constexpr std::uint32_t I2CMMIS     = 0x018;  // (RO) masked interrupt status
inline constexpr std::uint32_t I2CMICR     = 0x01C;  // (WO) interrupt clear
inline constexpr std::uint32_t I2CMCR      = 0x020;  // (R/W) configuration
inline constexpr std::uint32_t I2CMCLKOCNT = 0x024;  // (R/W) clock low time-out count
inline constexpr std::uint32_t I2CMBMON    = 0x02C;  // (RO) bus monitor
inline constexpr std::uint32_t I2CMCR2     = 0x038;  // (R/W) configuration 2: glitch filter
// Slave.
inline constexpr std::uint32_t I2CSOAR    = 0x800;  // (R/W) own address
inline constexpr std::uint32_t I2CSCSR    = 0x804;  // (R) status / (W) control
inline constexpr std::uint32_t I2CSDR     = 0x808;  // (R/W) data
inline constexpr std::uint32_t I2CSIMR    = 0x80C;  // (R/W) interrupt mask
inline constexpr std::uint32_t I2CSRIS    = 0x810;  // (RO) raw interrupt status
inline constexpr std::uint32_t I2CSMIS    = 0x814;  // (RO) masked interrupt status
inline constexpr std::uint32_t I2CSICR    = 0x818;  // (WO) interrupt clear
inline constexpr std::uint32_t I2CSOAR2   = 0x81C;  // (R/W) own address 2
inline constexpr std::uint32_t I2CSACKCTL = 0x820;  // (R/W) acknowledge control
// Status and control of the block.
inline constexpr std::uint32_t I2CPP = 0xFC0;  // (RO) peripheral properties
inline constexpr std::uint32_t I2CPC = 0xFC4;  // (R/W) peripheral configuration

inline constexpr std::uint32_t I2CMSA_RS       = 1u << 0;  // receive (1) or send (0)
inline constexpr std::uint32_t I2CMSA_SA_SHIFT = 1;
inline constexpr std::uint32_t I2CMSA_MASK     = 0xFF;
inline constexpr std::uint32_t I2CMDR_DATA     = 0xFF;

// I2CMCS as written.
inline constexpr std::uint32_t I2CMCS_RUN   = 1u << 0;
inline constexpr std::uint32_t I2CMCS_START = 1u << 1;
inline constexpr std::uint32_t I2CMCS_STOP  = 1u << 2;
inline constexpr std::uint32_t I2CMCS_ACK   = 1u << 3;
inline constexpr std::uint32_t I2CMCS_HS    = 1u << 4;
// I2CMCS as read.
inline constexpr std::uint32_t I2CMCS_BUSY   = 1u << 0;
inline constexpr std::uint32_t I2CMCS_ERROR  = 1u << 1;
inline constexpr std::uint32_t I2CMCS_ADRACK = 1u << 2;
inline constexpr std::uint32_t I2CMCS_DATACK = 1u << 3;
inline constexpr std::uint32_t I2CMCS_ARBLST = 1u << 4;
inline constexpr std::uint32_t I2CMCS_IDLE   = 1u << 5;
inline constexpr std::uint32_t I2CMCS_BUSBSY = 1u << 6;
inline constexpr std::uint32_t I2CMCS_CLKTO  = 1u << 7;
inline constexpr std::uint32_t I2CMCS_RESET  = I2CMCS_IDLE;

// I2CMTPR: SCL period = 2 x (SCL_LP + SCL_HP) x (1 + TPR) system clocks.
inline constexpr std::uint32_t I2CMTPR_TPR_MASK = 0x7F;
inline constexpr std::uint32_t I2CMTPR_HS       = 1u << 7;  // TPR applies to high-speed mode
inline constexpr std::uint32_t I2CMTPR_MASK     = I2CMTPR_HS | I2CMTPR_TPR_MASK;
inline constexpr std::uint32_t I2CMTPR_RESET    = 0x1;
inline constexpr std::uint32_t I2C_SCL_LP       = 6;  // SCL low and high phases in standard and fast mode
inline constexpr std::uint32_t I2C_SCL_HP       = 4;
inline constexpr std::uint32_t I2C_SCL_LP_HS    = 2;  // the same in high-speed mode
inline constexpr std::uint32_t I2C_SCL_HP_HS    = 1;
inline constexpr std::uint32_t I2C_BYTE_PERIODS = 9;  // eight data bits and the acknowledge bit

// Interrupt bits shared by I2CMIMR, I2CMRIS, I2CMMIS and I2CMICR.
inline constexpr std::uint32_t I2CMINT_IM    = 1u << 0;  // master operation finished
inline constexpr std::uint32_t I2CMINT_CLKIM = 1u << 1;  // clock low time-out
inline constexpr std::uint32_t I2CMINT_ALL   = I2CMINT_IM | I2CMINT_CLKIM;

inline constexpr std::uint32_t I2CMCR_LPBK = 1u << 0;  // loopback
inline constexpr std::uint32_t I2CMCR_MFE  = 1u << 4;  // master function enable
inline constexpr std::uint32_t I2CMCR_SFE  = 1u << 5;  // slave function enable
inline constexpr std::uint32_t I2CMCR_GFE  = 1u << 6;  // glitch filter enable
inline constexpr std::uint32_t I2CMCR_MASK = I2CMCR_LPBK | I2CMCR_MFE | I2CMCR_SFE | I2CMCR_GFE;

// I2CMCLKOCNT: CNTL, the upper 8 bits of the 12-bit clock low time-out counter.
inline constexpr std::uint32_t I2CMCLKOCNT_CNTL_MASK  = 0xFF;
inline constexpr std::uint32_t I2CMCLKOCNT_CNTL_SHIFT = 4;

inline constexpr std::uint32_t I2CMBMON_SCL   = 1u << 0;  // level of the clock line
inline constexpr std::uint32_t I2CMBMON_SDA   = 1u << 1;  // level of the data line
inline constexpr std::uint32_t I2CMBMON_RESET = I2CMBMON_SCL | I2CMBMON_SDA;

inline constexpr std::uint32_t I2CMCR2_GFPW_MASK = 7u << 4;  // glitch filter pulse width

inline constexpr std::uint32_t I2CSOAR_MASK = 0x7F;  // OAR: the slave's own 7-bit address

// I2CSCSR as written.
inline constexpr std::uint32_t I2CSCSR_DA = 1u << 0;  // device active: the slave answers its addresses
// I2CSCSR as read.
inline constexpr std::uint32_t I2CSCSR_RREQ    = 1u << 0;  // a received byte waits in I2CSDR
inline constexpr std::uint32_t I2CSCSR_TREQ    = 1u << 1;  // the master reads: I2CSDR wants the next byte
inline constexpr std::uint32_t I2CSCSR_FBR     = 1u << 2;  // the waiting byte is the first after the address
inline constexpr std::uint32_t I2CSCSR_OAR2SEL = 1u << 3;  // the master addressed OAR2, not OAR
inline constexpr std::uint32_t I2CSCSR_QCMDST  = 1u << 4;  // the last transfer was a quick command
inline constexpr std::uint32_t I2CSCSR_QCMDRW  = 1u << 5;  // the quick command's read/write bit

inline constexpr std::uint32_t I2CSDR_MASK = 0xFF;

// Interrupt bits shared by I2CSIMR, I2CSRIS, I2CSMIS and I2CSICR.
inline constexpr std::uint32_t I2CSINT_DATA  = 1u << 0;  // a byte received, or one wanted to send
inline constexpr std::uint32_t I2CSINT_START = 1u << 1;  // a START addressed to the slave
inline constexpr std::uint32_t I2CSINT_STOP  = 1u << 2;  // a STOP ended the slave's transfer
inline constexpr std::uint32_t I2CSINT_ALL   = I2CSINT_DATA | I2CSINT_START | I2CSINT_STOP;

inline constexpr std::uint32_t I2CSOAR2_OAR2_MASK = 0x7F;     // the second own address
inline constexpr std::uint32_t I2CSOAR2_OAR2EN    = 1u << 7;  // the slave answers OAR2 too
inline constexpr std::uint32_t I2CSOAR2_MASK      = I2CSOAR2_OAR2EN | I2CSOAR2_OAR2_MASK;

inline constexpr std::uint32_t I2CSACKCTL_ACKOEN  = 1u << 0;  // the slave acknowledges as ACKOVAL says
inline constexpr std::uint32_t I2CSACKCTL_ACKOVAL = 1u << 1;  // with ACKOEN: 1 answers NACK
inline constexpr std::uint32_t I2CSACKCTL_MASK    = I2CSACKCTL_ACKOEN | I2CSACKCTL_ACKOVAL;

inline constexpr std::uint32_t I2CPP_HS    = 1u << 0;  // high-speed capable
inline constexpr std::uint32_t I2CPP_RESET = I2CPP_HS;
inline constexpr std::uint32_t I2CPC_HS    = 1u << 0;  // high-speed mode available
inline constexpr std::uint32_t I2CPC_RESET = I2CPC_HS;

inline constexpr std::uint8_t I2C_GENERAL_CALL       = 0x00;  // 7-bit address of the general call
inline constexpr std::uint8_t I2C_GENERAL_CALL_RESET = 0x06;  // general-call command: reset
