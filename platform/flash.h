#pragma once
// Flash calls of the driver library: erasing a 1 KB page, programming words, and the protection
// of each 2 KB block.
#include <cstdint>

// How a block may be used: read and programmed, only read (and executed), only executed.
enum tFlashProtection { FlashReadWrite, FlashReadOnly, FlashExecuteOnly };

// Erases the 1 KB page at address (a multiple of 1024). 0 when done, -1 when refused (the
// block is protected) or the address is not a page's.
std::int32_t FlashErase(std::uint32_t address);

// Programs count bytes (a multiple of 4) from data to address (a multiple of 4), through the
// write buffer 32 words at a time. Programming only clears bits: the words should be erased.
// 0 when done, -1 when a block was protected or the arguments are not whole words.
std::int32_t FlashProgram(const std::uint32_t* data, std::uint32_t address, std::uint32_t count);

// The protection of the 2 KB block holding address.
tFlashProtection FlashProtectGet(std::uint32_t address);

// Protects the block holding address further (FlashReadOnly, FlashExecuteOnly): protection is
// only ever added, so asking for less than the block has returns -1 and changes nothing. The
// change lasts until reset unless FlashProtectSave commits it.
std::int32_t FlashProtectSet(std::uint32_t address, tFlashProtection protection);

// Commits the protection registers, so that they last past resets. 0 when done.
std::int32_t FlashProtectSave();
