#pragma once
// Port F for thermal's LED: clock, unlock and commit PF0, LED pins out, PF0-PF4 digital, pull-ups
// on the switches (which thermal never reads). The LED stays dark.
void GPIO_INIT();
