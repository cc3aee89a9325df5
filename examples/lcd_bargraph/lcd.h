#pragma once
// The Nokia 5110 LCD (a PCD8544, 84 x 48 pixels) on SSI0: SCLK on PA2, SCE on PA3 (SSI0's frame
// signal), DN on PA5, D/C on PA6 and RST on PA7. The display's memory is six banks of 84
// columns, each column byte eight pixels with bit 0 at the top.
#include <cstdint>

#include "inc/font5x7.h"

inline constexpr unsigned kLcdColumns = 84;
inline constexpr unsigned kLcdBanks = 6;
inline constexpr unsigned kLcdRows = kLcdBanks * 8;
inline constexpr unsigned kLcdTextCells = kLcdColumns / kFontCellWidth;  // characters on a bank

// Resets the controller, powers it up with its contrast, temperature coefficient and bias, and
// clears the display.
void lcdInit();
// Sets the address of the next data byte.
void lcdGoTo(unsigned column, unsigned bank);
// Display data at the address, which moves on a column each byte.
void lcdData(std::uint8_t columnByte);
// Text at a character cell (6 pixels wide) of a bank, in the kit's 5x7 font.
void lcdText(unsigned cell, unsigned bank, const char* text);
void lcdClear();
