#include "ledconsole/console_texts.h"

#include <cstring>

#include "board/regs/uart.h"
#include "platform/uart.h"

void sendChar(char c) { UARTCharPut(UART0_BASE, static_cast<unsigned char>(c)); }

void sendText(const char* text) {
    for (; *text != '\0'; ++text) sendChar(*text);
}

void instruction() {
    char message[sizeof kHelpText];
    std::memcpy(message, kHelpText, sizeof message);
    sendText(message);
}

void invalidCommand() {
    char message[sizeof kInvalidCommandNotice];
    std::memcpy(message, kInvalidCommandNotice, sizeof message);
    sendText(message);
    instruction();
}
