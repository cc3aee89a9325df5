#pragma once
// Ready-made set-up routines for each GPIO port, and empty interrupt handlers for ports A, B, C
// and F (no vector table entry points at them). lumapad calls only GPIOC_INIT and GPIOE_INIT.

void GPIOA_INIT();  // PA2-PA7 digital GPIO outputs, their pin-control fields cleared
void GPIOB_INIT();  // PB2-PB7 digital GPIO outputs, none analogue
void GPIOC_INIT();  // PC4-PC7 digital inputs with pull-ups and open drain
void GPIOD_INIT();  // all of Port D digital GPIO outputs (PD7 stays locked)
void GPIOE_INIT();  // PE0-PE3 digital outputs, driven low
void GPIOF_INIT();  // the LED outputs and the switch inputs with pull-ups, every pin committed

void GPIOPortA_Handler();
void GPIOPortB_Handler();
void GPIOPortC_Handler();
void GPIOPortF_Handler();
