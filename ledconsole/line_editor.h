#pragma once
// The console line editor of the LED consoles: typed characters are echoed and stored up to a
// limit, backspace takes the last one back, and a carriage return hands the line to the program's
// own enter(). The character being edited passes through val.
#include <cstdint>

inline constexpr int kLineLimit = 29;  // characters a line holds; one more byte keeps the terminator

extern char console_cmd_buffer[kLineLimit + 1];  // the line as typed, zero-terminated
extern int in;                                   // characters in console_cmd_buffer
extern char temp[kLineLimit + 1];                // the line without white space, lower-cased
extern char val;                                 // the character last read from the console

// Stores and echoes val while the line has room; drops it silently when full.
void read_command();
// Takes back the last character and erases it on the terminal; nothing on an empty line.
void backspace();
// Builds temp from console_cmd_buffer.
void removewhitespace();
// Clears the line and temp.
void emptycmdbuf();

// Each program's end of a line: normalise, interpret, clear, prompt, and run the LED on.
void enter();

// True while a received character waits in the console's receive FIFO.
bool consoleCharWaiting();
// Reads the waiting character into val and hands it on: carriage return to enter(), backspace to
// backspace(), every other byte to read_command().
void receiveConsoleChar();
