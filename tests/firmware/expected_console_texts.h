#pragma once
// The LED consoles' fixed texts as the terminal must receive them, byte for byte, written out
// here on their own so that a test compares the firmware's texts with them.
#include <string>

namespace expected {

inline const std::string kHelp =
    "\n\rEnter the Command in the following format: \n\rcolor < COLOR > (or) blink < SPEED >\n\r"
    "COLOR = { GREEN, BLUE, CYAN, RED, YELLOW, MAGENTA, WHITE}\n\rSPEED = { 0,1,2,4,8,16,32}\n\r";
inline const std::string kNotice = "\n \r> Command Help \n \r";
inline const std::string kRejected = kNotice + kHelp;
inline const std::string kOverflow = "\n \r> Overflow \n \r";
inline const std::string kPrompt = "\n\r>";

}  // namespace expected
