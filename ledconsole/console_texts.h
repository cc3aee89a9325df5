#pragma once
// The fixed texts of the LED consoles and their sending. Line breaks go out as line feed, then
// carriage return.
#include <cstddef>
#include <cstring>

inline constexpr char kHelpText[] =
    "\n\rEnter the Command in the following format: \n\rcolor < COLOR > (or) blink < SPEED >"
    "\n\rCOLOR = { GREEN, BLUE, CYAN, RED, YELLOW, MAGENTA, WHITE}\n\rSPEED = { 0,1,2,4,8,16,32}\n\r";
inline constexpr char kInvalidCommandNotice[] = "\n \r> Command Help \n \r";
inline constexpr char kPrompt[] = "\n\r>";   // after every line
inline constexpr char kFirstPrompt[] = ">";  // after the help text at start-up
inline constexpr char kBackspaceEcho[] = "\b \b";

// Sends one character, waiting while the transmit FIFO is full.
void sendChar(char c);
// Sends the bytes of text up to its terminator.
void sendText(const char* text);

// Sends a fixed text from a copy in a local array, the way the consoles send their texts.
template <std::size_t N>
void sendCopy(const char (&text)[N]) {
    char message[N];
    std::memcpy(message, text, N);
    sendText(message);
}

// Sends the help text from a local copy.
void instruction();
// Sends the invalid-command notice from a local copy, then the help text.
void invalidCommand();
