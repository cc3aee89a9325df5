// Host back end of the busy-wait millisecond: no loop, the current board's clock moves on by the
// loop's duration on the chip.
#include "board/busy_wait.h"

#include "sim/host/host_board.h"

void busyWaitMillisecond() { sim::HostBoard::current().busyWaitMillisecond(); }
