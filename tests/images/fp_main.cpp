// Floating point in main with nothing but the board's start-up before it.
#include <cstdint>

extern "C" {
volatile float fpA = 1.5f;
volatile float fpB = 2.25f;
float fpProduct;
float fpQuotient;
std::uint32_t fpDone;
}

int main() {
    fpProduct = fpA * fpB + 0.5f;
    fpQuotient = fpA / fpB;
    fpDone = 1;
    for (;;) {}
}
