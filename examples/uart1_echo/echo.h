#pragma once
// The echo's interrupt handler and what it keeps: the bytes received that wait for room in the
// transmit FIFO, in a ring.
#include <cstdint>

// UART1's interrupt: takes what the receive FIFO holds, queues it to go back, and moves what
// waits into the transmit FIFO; the transmit interrupt is enabled only while bytes wait.
void UART1IntHandler();

// Bytes sent back since reset, and bytes dropped because the ring was full.
extern volatile std::uint32_t echoed;
extern volatile std::uint32_t dropped;
