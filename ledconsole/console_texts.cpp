/*
 * Puts the consoles' texts on UART0 one byte at a time: the notice, the help text and single
 * characters all end in sendChar.
 */
#include "ledconsole/console_texts.h"

#include "board/regs/uart.h"
#include "platform/uart.h"

void sendChar(char c) { UARTCharPut(UART0_BASE, static_cast<unsigned char>(c)); }

void sendText(const char* text) {
    for (; *text != '\0'; ++text) sendChar(*text);
}

void instruction() { sendCopy(kHelpText); }

void invalidCommand() {
    sendCopy(kInvalidCommandNotice);
    instruction();
}
