// Busy-wait loops of three instructions (ADDS, CMP, a branch back), one for each branch
// condition the simulator counts through at once, each leaving its counter in `counters`:
//  0. BLE against a register, step 1 (the busy-wait millisecond)
//  1. BLT against an immediate, step 4
//  2. BCC (unsigned lower) against a register, step 7, near the top of the unsigned range
//  3. BLS (unsigned lower or same), step 2
//  4. BNE, step 1, wrapping through 0
// Each counter reaches its limit exactly (BLE and BLS then make one more pass), so a pass too
// many or too few shows. Then main counts its rounds of all five.
#include <cstdint>

extern "C" {
std::uint32_t counters[5];
std::uint32_t rounds;
}

int main() {
    for (;;) {
        asm volatile(
            "    movs  r0, #0\n"
            "    movw  r1, #5000\n"
            "1:  adds  r0, #1\n"
            "    cmp   r0, r1\n"
            "    ble   1b\n"
            "    str   r0, [%0, #0]\n"
            "    movs  r0, #0\n"
            "2:  adds  r0, #4\n"
            "    cmp   r0, #200\n"
            "    blt   2b\n"
            "    str   r0, [%0, #4]\n"
            "    movw  r0, #0\n"
            "    movt  r0, #0xFFFF\n"
            "    movw  r1, #0xDAC0\n"  // 8000 steps of 7 above r0

            "    movt  r1, #0xFFFF\n"
            "3:  adds  r0, #7\n"
            "    cmp   r0, r1\n"
            "    bcc   3b\n"
            "    str   r0, [%0, #8]\n"
            "    movs  r0, #0\n"
            "    movw  r1, #10000\n"
            "4:  adds  r0, #2\n"
            "    cmp   r0, r1\n"
            "    bls   4b\n"
            "    str   r0, [%0, #12]\n"
            "    mvn   r0, #0xFF\n"
            "    movs  r1, #0x80\n"
            "5:  adds  r0, #1\n"
            "    cmp   r0, r1\n"
            "    bne   5b\n"
            "    str   r0, [%0, #16]\n" ::"r"(counters)
            : "r0", "r1", "cc", "memory");
        ++rounds;
    }
}
