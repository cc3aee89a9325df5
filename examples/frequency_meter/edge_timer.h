#pragma once
// Wide Timer 2A taking the time of each rising edge on PD0 (WT2CCP0), counting the system clock
// up; its interrupt keeps the clocks between the last two edges.
#include <cstdint>

void setUpEdgeTimer();
// System clocks between the last two rising edges; 0 until two have come since the last call of
// forgetEdges.
std::uint32_t lastPeriod();
void forgetEdges();
