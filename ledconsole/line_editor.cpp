/*
 * Collects typed bytes in console_cmd_buffer and turns a finished line into temp, the form the
 * commands are compared with. receiveConsoleChar passes each byte through val to enter(),
 * backspace() or read_command(). The buffer stays zero-terminated after every edit, with in as the
 * index of its terminator.
 */
#include "ledconsole/line_editor.h"

#include <cctype>

#include "board/regs/uart.h"
#include "ledconsole/console_texts.h"
#include "platform/uart.h"

char console_cmd_buffer[kLineLimit + 1];
int in;
char temp[kLineLimit + 1];
char val;

namespace {

constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kLowByte = 0xFF;

}  // namespace

void read_command() {
    // The last character accepted goes to index 28, which leaves index 29 for the terminator.
    if (in < 0 || in >= kLineLimit) return;
    sendChar(val);
    console_cmd_buffer[in] = val;
    ++in;
    console_cmd_buffer[in] = '\0';
}

void backspace() {
    if (in < 1 || in > kLineLimit) return;
    sendText(kBackspaceEcho);
    --in;
    console_cmd_buffer[in] = '\0';
}

void removewhitespace() {
    int out = 0;
    for (int n = 0; console_cmd_buffer[n] != '\0'; ++n) {
        const unsigned char c = static_cast<unsigned char>(console_cmd_buffer[n]);
        if (std::isspace(c)) continue;
        // out never passes n, so temp needs no bound check of its own.
        temp[out++] = static_cast<char>(std::tolower(c));
    }
    temp[out] = '\0';
}

void emptycmdbuf() {
    console_cmd_buffer[0] = '\0';
    temp[0] = '\0';
    in = 0;
}

bool consoleCharWaiting() { return UARTCharsAvail(UART0_BASE); }

void receiveConsoleChar() {
    val = static_cast<char>(UARTCharGet(UART0_BASE) & kLowByte);
    switch (static_cast<unsigned char>(val)) {
    case kCarriageReturn: enter(); break;
    case kBackspace: backspace(); break;
    default: read_command(); break;
    }
}
