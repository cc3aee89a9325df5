// The exclusive monitor across exceptions. Main runs LDREX, a few instructions, STREX on one word
// over and over while a SysTick comes every 1019 cycles. The handler notes when it came between
// the two (its stacked PC after the LDREX, at most the STREX); then the STREX must fail, as
// exception entry and return clear the monitor. By the number of ticks the handler also tries a STREX of
// its own without an LDREX (the entry cleared main's monitor: it must fail) or runs an LDREX of
// main's word (the return clears that: main's STREX must fail all the same). A STREX with no
// exception in between must succeed.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/systick.h"

extern "C" {

enum HandlerMode : std::uint32_t { kNothing, kOwnStrex, kLdrexOfMainsWord, kModes };

std::uint32_t word;
std::uint32_t handlerWord;
std::uint32_t handlerMode;
std::uint32_t straddled;                // the last tick came between main's LDREX and STREX
std::uint32_t straddles[kModes];        // passes with a tick in between, by handler mode
std::uint32_t succeededAcross[kModes];  // of them, those whose STREX succeeded
std::uint32_t failedWithout;            // passes without a tick in between whose STREX failed
std::uint32_t handlerStrexSucceeded;
std::uint32_t passes;
std::uint32_t ticks;

extern const std::uint16_t exclusiveLoad[], exclusiveStore[];

void noteTick(const std::uint32_t* frame) {
    ++ticks;
    const std::uint32_t pc = frame[6];
    if (pc > reinterpret_cast<std::uint32_t>(exclusiveLoad) && pc <= reinterpret_cast<std::uint32_t>(exclusiveStore))
        straddled = 1;
    if (handlerMode == kOwnStrex) {
        std::uint32_t status;
        asm volatile("strex %0, %1, [%2]" : "=&r"(status) : "r"(1), "r"(&handlerWord) : "memory");
        if (status == 0) ++handlerStrexSucceeded;
    } else if (handlerMode == kLdrexOfMainsWord) {
        std::uint32_t value;
        asm volatile("ldrex %0, [%1]" : "=r"(value) : "r"(&word) : "memory");
    }
}

__attribute__((naked)) void SysTick_Handler() {
    asm volatile(
        "    mrs   r0, msp\n"
        "    push  {r4, lr}\n"
        "    bl    noteTick\n"
        "    pop   {r4, pc}\n");
}

}  // extern "C"

int main() {
    // A prime period, so that ticks land before every instruction of the loop.
    reg::write(SYSTICK_BASE + STRELOAD, 1018);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    for (;;) {
        handlerMode = ticks % kModes;
        straddled = 0;
        std::uint32_t status;
        asm volatile(
            "    .global exclusiveLoad\n"
            "exclusiveLoad:\n"
            "    ldrex r1, [%1]\n"
            "    adds  r1, #1\n"
            "    nop\n"
            "    nop\n"
            "    nop\n"
            "    nop\n"
            "    .global exclusiveStore\n"
            "exclusiveStore:\n"
            "    strex %0, r1, [%1]\n"
            : "=&r"(status)
            : "r"(&word)
            : "r1", "cc", "memory");
        if (straddled) {
            ++straddles[handlerMode];
            if (status == 0) ++succeededAcross[handlerMode];
        } else if (status != 0) {
            ++failedWithout;
        }
        ++passes;
    }
}
