/*
 * Holds a constant table pairing each block request with a µDMA channel and encoding, and hands it
 * out whole as a read-only view, leaving any search to the caller.
 */
#include "sim/chip/dma_channels.h"

namespace sim {

namespace {

// Request numbers mean something only together with the block name, since 0 is also a timer's A.
// One request may have several rows: UART1 receive is on channel 8 under encoding 1 and on channel
// 22 under encoding 0, so a search must not stop at the first match.
constexpr unsigned kReceive = 0;
constexpr unsigned kTransmit = 1;
constexpr unsigned kTimerA = 0;
constexpr unsigned kTimerB = 1;

// By channel, then encoding.
constexpr DmaAssignment kAssignments[] = {
    {"UART2", kReceive, 0, 1},   {"UART2", kTransmit, 1, 1},  {"UART5", kReceive, 6, 2},   {"UART5", kTransmit, 7, 2},
    {"UART0", kReceive, 8, 0},   {"UART1", kReceive, 8, 1},   {"UART0", kTransmit, 9, 0},  {"UART1", kTransmit, 9, 1},
    {"SSI0", kReceive, 10, 0},   {"SSI1", kReceive, 10, 1},   {"UART6", kReceive, 10, 2},  {"SSI0", kTransmit, 11, 0},
    {"SSI1", kTransmit, 11, 1},  {"UART6", kTransmit, 11, 2}, {"UART2", kReceive, 12, 1},  {"SSI2", kReceive, 12, 2},
    {"UART2", kTransmit, 13, 1}, {"SSI2", kTransmit, 13, 2},  {"ADC0", 0, 14, 0},          {"SSI3", kReceive, 14, 2},
    {"ADC0", 1, 15, 0},          {"SSI3", kTransmit, 15, 2},  {"ADC0", 2, 16, 0},          {"UART3", kReceive, 16, 2},
    {"ADC0", 3, 17, 0},          {"UART3", kTransmit, 17, 2}, {"Timer 0", kTimerA, 18, 0}, {"UART4", kReceive, 18, 2},
    {"Timer 0", kTimerB, 19, 0}, {"UART4", kTransmit, 19, 2}, {"Timer 1", kTimerA, 20, 0}, {"UART7", kReceive, 20, 2},
    {"Timer 1", kTimerB, 21, 0}, {"UART7", kTransmit, 21, 2}, {"UART1", kReceive, 22, 0},  {"UART1", kTransmit, 23, 0},
    {"SSI1", kReceive, 24, 0},   {"SSI1", kTransmit, 25, 0},
};

}  // namespace

// The span points into the static table without copying it, so it stays valid for the whole run,
// and its length follows the array when rows are added.
std::span<const DmaAssignment> dmaAssignments() { return kAssignments; }

}  // namespace sim
