// A fault inside the HardFault handler: the processor locks up.
extern "C" void FaultISR() { asm volatile("udf #2"); }

extern "C" void SysTick_Handler() {}

int main() {
    asm volatile("udf #0");
    for (;;) {}
}
