#include "platform/ssi.h"

#include "board/reg.h"
#include "board/regs/ssi.h"

namespace {

constexpr std::uint32_t kPolarityPhaseMask = 0x3;  // SPO in bit 0, SPH in bit 1 of a protocol
constexpr std::uint32_t kSpoShift = 6;             // where they go in SSICR0
constexpr std::uint32_t kSmallestPrescale = 2;
constexpr std::uint32_t kLargestPrescale = 254;
constexpr std::uint32_t kPrescaleStep = 2;  // CPSDVSR is even
constexpr std::uint32_t kLargestScr = 255;

}  // namespace

// The datasheet's order: SSE clear and the mode in SSICR1 first, then the prescaler, then SSICR0.
void SSIConfigSetExpClk(std::uint32_t base, std::uint32_t ssiClk, std::uint32_t protocol, std::uint32_t mode,
                        std::uint32_t bitRate, std::uint32_t dataWidth) {
    std::uint32_t cr1 = 0;
    if (mode != SSI_MODE_MASTER) cr1 |= SSICR1_MS;
    if (mode == SSI_MODE_SLAVE_OD) cr1 |= SSICR1_SOD;
    reg::clearBits(base + SSICR1, SSICR1_SSE);
    reg::write(base + SSICR1, cr1);

    // The smallest divisor CPSDVSR x (1 + SCR) that keeps the rate at or below bitRate, with the
    // smallest prescale that gives it; an exact one ends the search.
    const std::uint32_t wanted = bitRate == 0 ? ~0u : ssiClk / bitRate + (ssiClk % bitRate != 0);
    std::uint32_t bestPrescale = kLargestPrescale, bestScr = kLargestScr, bestDivisor = ~0u;
    for (std::uint32_t prescale = kSmallestPrescale; prescale <= kLargestPrescale && bestDivisor != wanted;
         prescale += kPrescaleStep) {
        const std::uint32_t steps = wanted / prescale + (wanted % prescale != 0);  // 1 + SCR
        const std::uint32_t scr = steps == 0 ? 0 : steps - 1;
        if (scr > kLargestScr) continue;
        const std::uint32_t divisor = prescale * (1 + scr);
        if (divisor < bestDivisor) {
            bestDivisor = divisor;
            bestPrescale = prescale;
            bestScr = scr;
        }
    }
    reg::write(base + SSICPSR, bestPrescale);
    const std::uint32_t cr0 = bestScr << SSICR0_SCR_SHIFT | (protocol & kPolarityPhaseMask) << kSpoShift |
                              (protocol & SSICR0_FRF_MASK) | ((dataWidth - 1) & SSICR0_DSS_MASK);
    reg::write(base + SSICR0, cr0);
}

void SSIEnable(std::uint32_t base) { reg::setBits(base + SSICR1, SSICR1_SSE); }

void SSIDisable(std::uint32_t base) { reg::clearBits(base + SSICR1, SSICR1_SSE); }

void SSIDataPut(std::uint32_t base, std::uint32_t data) {
    while (!(reg::read(base + SSISR) & SSISR_TNF)) {}  // wait for room in the transmit FIFO
    reg::write(base + SSIDR, data);
}

std::int32_t SSIDataPutNonBlocking(std::uint32_t base, std::uint32_t data) {
    if (!(reg::read(base + SSISR) & SSISR_TNF)) return 0;
    reg::write(base + SSIDR, data);
    return 1;
}

void SSIDataGet(std::uint32_t base, std::uint32_t* data) {
    while (!(reg::read(base + SSISR) & SSISR_RNE)) {}  // wait for a received word
    *data = reg::read(base + SSIDR);
}

std::int32_t SSIDataGetNonBlocking(std::uint32_t base, std::uint32_t* data) {
    if (!(reg::read(base + SSISR) & SSISR_RNE)) return 0;
    *data = reg::read(base + SSIDR);
    return 1;
}

bool SSIBusy(std::uint32_t base) { return (reg::read(base + SSISR) & SSISR_BSY) != 0; }

void SSIIntEnable(std::uint32_t base, std::uint32_t flags) { reg::setBits(base + SSIIM, flags & SSIINT_ALL); }

void SSIIntDisable(std::uint32_t base, std::uint32_t flags) { reg::clearBits(base + SSIIM, flags & SSIINT_ALL); }

std::uint32_t SSIIntStatus(std::uint32_t base, bool masked) { return reg::read(base + (masked ? SSIMIS : SSIRIS)); }

void SSIIntClear(std::uint32_t base, std::uint32_t flags) { reg::write(base + SSIICR, flags & SSIICR_MASK); }

void SSIDMAEnable(std::uint32_t base, std::uint32_t flags) { reg::setBits(base + SSIDMACTL, flags & SSIDMACTL_MASK); }

void SSIDMADisable(std::uint32_t base, std::uint32_t flags) {
    reg::clearBits(base + SSIDMACTL, flags & SSIDMACTL_MASK);
}

void SSIClockSourceSet(std::uint32_t base, std::uint32_t source) { reg::write(base + SSICC, source & SSICC_CS_MASK); }

std::uint32_t SSIClockSourceGet(std::uint32_t base) { return reg::read(base + SSICC) & SSICC_CS_MASK; }
