#pragma once
// The examples' console: UART0 on PA0/PA1 at 115,200 baud 8N1, polled.
#include <cstdint>

void consoleInit();
void consolePut(const char* text);
void consolePutNumber(std::uint32_t value);
