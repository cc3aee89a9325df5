#pragma once
// EEPROM: 2 KB as 32 blocks of 16 words, read and written a word at a time through EEBLOCK and
// EEOFFSET, with per-block protection and passwords.
#include <cstdint>

inline constexpr std::uint32_t EEPROM_BASE = 0x400AF000;

inline constexpr std::uint32_t EESIZE    = 0x000;  // (RO) size: words and blocks
inline constexpr std::uint32_t EEBLOCK   = 0x004;  // (R/W) current block
inline constexpr std::uint32_t EEOFFSET  = 0x008;  // (R/W) current word in the block
inline constexpr std::uint32_t EERDWR    = 0x010;  // (R/W) the current word
inline constexpr std::uint32_t EERDWRINC = 0x014;  // (R/W) the current word, then EEOFFSET + 1
inline constexpr std::uint32_t EEDONE    = 0x018;  // (RO) status of the last operation
inline constexpr std::uint32_t EESUPP    = 0x01C;  // (R/W) support: start-up retries
inline constexpr std::uint32_t EEUNLOCK  = 0x020;  // (R/W) unlock with the password
inline constexpr std::uint32_t EEPROT    = 0x030;  // (R/W) protection of the current block
inline constexpr std::uint32_t EEPASS0   = 0x034;  // (R/W) password words of the current block
inline constexpr std::uint32_t EEPASS1   = 0x038;
inline constexpr std::uint32_t EEPASS2   = 0x03C;
inline constexpr std::uint32_t EEINT     = 0x040;  // (R/W) interrupt on a finished write
inline constexpr std::uint32_t EEHIDE    = 0x050;  // (R/W) hide blocks 1-31 until reset
inline constexpr std::uint32_t EEDBGME   = 0x080;  // (R/W) debug mass erase
inline constexpr std::uint32_t EEPROMPP  = 0xFC0;  // (RO) peripheral properties

inline constexpr std::uint32_t EEPROM_BLOCKS      = 32;
inline constexpr std::uint32_t EEPROM_BLOCK_WORDS = 16;
inline constexpr std::uint32_t EEPROM_WORDS       = EEPROM_BLOCKS * EEPROM_BLOCK_WORDS;
inline constexpr std::uint32_t EEPROM_ERASED      = 0xFFFFFFFF;  // a word never written

inline constexpr std::uint32_t EESIZE_WORDCNT_MASK = 0xFFFF;  // words
inline constexpr std::uint32_t EESIZE_BLKCNT_SHIFT = 16;      // blocks, 26:16
inline constexpr std::uint32_t EESIZE_RESET        = (EEPROM_BLOCKS << EESIZE_BLKCNT_SHIFT) | EEPROM_WORDS;

inline constexpr std::uint32_t EEBLOCK_BLOCK_MASK   = 0xFFFF;
inline constexpr std::uint32_t EEOFFSET_OFFSET_MASK = 0xF;

inline constexpr std::uint32_t EEDONE_WORKING = 1u << 0;  // an operation or the start-up in progress
inline constexpr std::uint32_t EEDONE_WKERASE = 1u << 2;  // working on an erase of its copy buffer
inline constexpr std::uint32_t EEDONE_WKCOPY  = 1u << 3;  // working on a copy
inline constexpr std::uint32_t EEDONE_NOPERM  = 1u << 4;  // the last access was refused by protection
inline constexpr std::uint32_t EEDONE_WRBUSY  = 1u << 5;  // an access came while a write was in progress

inline constexpr std::uint32_t EESUPP_ERETRY = 1u << 2;  // the start-up's erase needs a retry
inline constexpr std::uint32_t EESUPP_PRETRY = 1u << 3;  // the start-up's programming needs a retry

inline constexpr std::uint32_t EEUNLOCK_UNLOCKED = 1u << 0;  // read: 1 while unlocked (or no password)

inline constexpr std::uint32_t EEPROT_PROT_MASK = 0x7;
inline constexpr std::uint32_t EEPROT_ACC       = 1u << 3;  // only privileged code may access the block
// PROT values.
inline constexpr std::uint32_t EEPROT_RW_LRO_URW = 0x0;  // without password R/W; with one RO locked, R/W unlocked
inline constexpr std::uint32_t EEPROT_NA_LNA_URW = 0x1;  // without password RO; with one none locked, R/W unlocked
inline constexpr std::uint32_t EEPROT_RO_LNA_URO = 0x2;  // without password RO; with one none locked, RO unlocked
inline constexpr std::uint32_t EEPROT_WRITABLE   = EEPROT_PROT_MASK | EEPROT_ACC;

inline constexpr std::uint32_t EEINT_INT = 1u << 0;

inline constexpr std::uint32_t EEHIDE_HN_MASK = 0xFFFFFFFE;  // bit n hides block n, 1-31

inline constexpr std::uint32_t EEDBGME_ME        = 1u << 0;
inline constexpr std::uint32_t EEDBGME_KEY_SHIFT = 16;
inline constexpr std::uint32_t EEDBGME_KEY       = 0xE37B;  // in 31:16 with ME: erase everything
inline constexpr std::uint32_t EEDBGME_WRITABLE  = 0xFFFF0001;

inline constexpr std::uint32_t EEPROMPP_2KB = 0x1F;  // SIZE 4:0
