/*
 * Blocks the caller by spinning; on the chip, interrupt handlers lengthen the wait.
 */
#include "board/delay.h"

#include "board/busy_wait.h"

void delayMs(int n) {
    for (int ms = 0; ms < n; ++ms) {
        busyWaitMillisecond();
    }
}
