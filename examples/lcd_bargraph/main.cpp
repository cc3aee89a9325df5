// lcd_bargraph: the Nokia 5110 LCD showing a title, a frame counter and a bar graph of eight
// bars that rise and fall, one frame every 100 ms. Bar i of frame k is 4 x ((k + 2i) mod 9)
// pixels high, on the bottom four banks (32 rows); each bar is 8 columns wide with 2 columns
// between bars, from column 2.
#include <cstdint>

#include "board/delay.h"
#include "lcd.h"

namespace {

constexpr int kFrameMs = 100;
constexpr unsigned kBars = 8;
constexpr unsigned kBarWidth = 8;
constexpr unsigned kBarPitch = 10;  // a bar and the gap after it
constexpr unsigned kFirstBarColumn = 2;
constexpr unsigned kGraphBank = 2;  // banks 2-5
constexpr unsigned kGraphRows = (kLcdBanks - kGraphBank) * 8;
constexpr unsigned kLevels = 9;  // heights 0, 4, ... 32
constexpr unsigned kLevelRows = kGraphRows / (kLevels - 1);
constexpr unsigned kPhaseStep = 2;    // levels between one bar and the next
constexpr unsigned kMostDigits = 10;  // of an unsigned

unsigned barHeight(unsigned frame, unsigned bar) { return ((frame + kPhaseStep * bar) % kLevels) * kLevelRows; }

// "FRAME 123" on bank 1, padded with spaces to the bank's fourteen cells.
void showFrame(unsigned frame) {
    char text[kLcdTextCells + 1] = "FRAME ";
    char digits[kMostDigits];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + frame % 10);
        frame /= 10;
    } while (frame != 0);
    unsigned at = sizeof "FRAME " - 1;
    while (count != 0) text[at++] = digits[--count];
    while (at < kLcdTextCells) text[at++] = ' ';
    text[at] = '\0';
    lcdText(0, 1, text);
}

// The eight pixels of `bank` a bar of `height` rows lights, counted up from the bottom row.
std::uint8_t barByte(unsigned height, unsigned bank) {
    std::uint8_t byte = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
        const unsigned row = bank * 8 + bit;
        if (row >= kLcdRows - height) byte = static_cast<std::uint8_t>(byte | 1u << bit);
    }
    return byte;
}

void showBars(unsigned frame) {
    for (unsigned bank = kGraphBank; bank < kLcdBanks; ++bank) {
        lcdGoTo(0, bank);
        for (unsigned column = 0; column < kLcdColumns; ++column) {
            const unsigned bar = (column - kFirstBarColumn) / kBarPitch;
            const bool inBar =
                column >= kFirstBarColumn && bar < kBars && (column - kFirstBarColumn) % kBarPitch < kBarWidth;
            lcdData(inBar ? barByte(barHeight(frame, bar), bank) : 0);
        }
    }
}

}  // namespace

int main() {
    lcdInit();
    lcdText(0, 0, "SSI0 BAR GRAPH");
    for (unsigned frame = 0;; ++frame) {
        showFrame(frame);
        showBars(frame);
        delayMs(kFrameMs);
    }
}
