#include "examples/frequency_meter/edge_timer.h"

#include "board/regs/gpio.h"
#include "board/regs/timer.h"
#include "platform/gpio.h"
#include "platform/interrupt.h"
#include "platform/sysctl.h"
#include "platform/timer.h"

namespace {

constexpr std::uint32_t kFullCount = 0xFFFFFFFF;  // the count's top: it wraps through all 32 bits

volatile std::uint32_t lastEdge;
volatile std::uint32_t period;
volatile bool edgeSeen;

// Each rising edge: the time it came, as the counter read then. The 32-bit difference holds the
// period across the counter's wrap.
void edgeHandler() {
    TimerIntClear(WTIMER2_BASE, TIMER_CAPA_EVENT);
    const std::uint32_t edge = TimerValueGet(WTIMER2_BASE, TIMER_A);
    if (edgeSeen) period = edge - lastEdge;
    lastEdge = edge;
    edgeSeen = true;
}

}  // namespace

void setUpEdgeTimer() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOD);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_WTIMER2);
    GPIOPinConfigure(GPIO_PD0_WT2CCP0);
    GPIOPinTypeTimer(GPIO_PORTD_BASE, GPIO_PIN_0);
    TimerConfigure(WTIMER2_BASE, TIMER_CFG_SPLIT_PAIR | TIMER_CFG_A_CAP_TIME_UP);
    TimerControlEvent(WTIMER2_BASE, TIMER_A, TIMER_EVENT_POS_EDGE);
    TimerLoadSet(WTIMER2_BASE, TIMER_A, kFullCount);
    TimerIntRegister(WTIMER2_BASE, TIMER_A, edgeHandler);
    TimerIntEnable(WTIMER2_BASE, TIMER_CAPA_EVENT);
    TimerEnable(WTIMER2_BASE, TIMER_A);
}

std::uint32_t lastPeriod() { return period; }

void forgetEdges() {
    IntMasterDisable();
    edgeSeen = false;
    period = 0;
    IntMasterEnable();
}
