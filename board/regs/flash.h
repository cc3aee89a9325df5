#pragma once
// Flash memory controller: erasing 1 KB pages, programming words one at a time or through the
// 32-word write buffer, mass erase, committing the non-volatile registers, and the status and
// interrupt of a finished or refused operation. The protection registers and BOOTCFG sit in
// System Control's page (board/regs/sysctl.h).
#include <cstdint>

inline constexpr std::uint32_t FLASH_CTRL_BASE = 0x400FD000;
inline constexpr std::uint32_t FLASH_IRQ       = 29;  // NVIC interrupt of the flash controller and the EEPROM

inline constexpr std::uint32_t FMA      = 0x000;  // (R/W) address of the operation
inline constexpr std::uint32_t FMD      = 0x004;  // (R/W) data word to program
inline constexpr std::uint32_t FMC      = 0x008;  // (R/W) control: starts an operation
inline constexpr std::uint32_t FCRIS    = 0x00C;  // (RO) raw interrupt status
inline constexpr std::uint32_t FCIM     = 0x010;  // (R/W) interrupt mask
inline constexpr std::uint32_t FCMISC   = 0x014;  // (R/W1C) masked interrupt status and clear
inline constexpr std::uint32_t FMC2     = 0x020;  // (R/W) control 2: the buffered write
inline constexpr std::uint32_t FWBVAL   = 0x030;  // (R/W) write buffer valid: bit n for FWBn
inline constexpr std::uint32_t FWBn     = 0x100;  // (R/W) write buffer word 0; word n at FWBn + 4 n
inline constexpr std::uint32_t FSIZE    = 0xFC0;  // (RO) flash size
inline constexpr std::uint32_t SSIZE    = 0xFC4;  // (RO) SRAM size
inline constexpr std::uint32_t ROMSWMAP = 0xFCC;  // (RO) ROM software map

inline constexpr std::uint32_t FLASH_PAGE_BYTES         = 1024;  // the unit of an erase
inline constexpr std::uint32_t FLASH_PROTECT_BYTES      = 2048;  // the unit of FMPREn and FMPPEn
inline constexpr std::uint32_t FLASH_WRITE_BUFFER_WORDS = 32;
inline constexpr std::uint32_t FMA_OFFSET_MASK          = 0x3FFFF;  // byte address in the 256 KB array

inline constexpr std::uint32_t FMC_WRITE       = 1u << 0;  // program FMD at FMA
inline constexpr std::uint32_t FMC_ERASE       = 1u << 1;  // erase the page holding FMA
inline constexpr std::uint32_t FMC_MERASE      = 1u << 2;  // erase the whole array
inline constexpr std::uint32_t FMC_COMT        = 1u << 3;  // commit the register FMA names
inline constexpr std::uint32_t FMC_WRKEY_SHIFT = 16;
inline constexpr std::uint32_t FMC_WRKEY_MASK  = 0xFFFFu << FMC_WRKEY_SHIFT;
// The write key FMC and FMC2 take: 0xA442 while BOOTCFG.KEY is 1 (as the chip ships), 0x71D5 once
// it has been committed as 0.
inline constexpr std::uint32_t FLASH_KEY_DEFAULT   = 0xA442;
inline constexpr std::uint32_t FLASH_KEY_ALTERNATE = 0x71D5;

inline constexpr std::uint32_t FMC2_WRBUF = 1u << 0;  // program the valid words of the write buffer

// Interrupt bits of FCRIS, FCIM and FCMISC (in FCIM they are the masks: AMASK, PMASK, ...).
inline constexpr std::uint32_t FCRIS_ARIS    = 1u << 0;   // access: an operation on a protected block refused
inline constexpr std::uint32_t FCRIS_PRIS    = 1u << 1;   // programming, erase or commit finished
inline constexpr std::uint32_t FCRIS_ERIS    = 1u << 2;   // an EEPROM operation finished (EEINT.INT)
inline constexpr std::uint32_t FCRIS_VOLTRIS = 1u << 9;   // pump voltage out of range
inline constexpr std::uint32_t FCRIS_INVDRIS = 1u << 10;  // programming asked for a 0 bit to become 1
inline constexpr std::uint32_t FCRIS_ERRIS   = 1u << 11;  // erase verify error
inline constexpr std::uint32_t FCRIS_PROGRIS = 1u << 13;  // program verify error
inline constexpr std::uint32_t FCRIS_ALL =
    FCRIS_ARIS | FCRIS_PRIS | FCRIS_ERIS | FCRIS_VOLTRIS | FCRIS_INVDRIS | FCRIS_ERRIS | FCRIS_PROGRIS;

// What FSIZE, SSIZE and ROMSWMAP read on the TM4C123GH6PM.
inline constexpr std::uint32_t FSIZE_256KB   = 0x7F;  // (size / 2 KB) - 1
inline constexpr std::uint32_t SSIZE_32KB    = 0x7F;  // (size / 256 bytes) - 1
inline constexpr std::uint32_t ROMSWMAP_NONE = 0x0;

// The addresses FMA takes with FMC.COMT, naming the non-volatile register to commit.
inline constexpr std::uint32_t FLASH_COMMIT_FMPRE0    = 0x00000000;  // FMPREn: 2 n, FMPPEn: 2 n + 1
inline constexpr std::uint32_t FLASH_COMMIT_USER_REG0 = 0x80000000;  // USER_REGn: + n
inline constexpr std::uint32_t FLASH_COMMIT_BOOTCFG   = 0x75100000;  // BOOTCFG, from FMD
