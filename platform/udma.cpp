#include "platform/udma.h"

#include "board/reg.h"
#include "board/regs/udma.h"

namespace {

constexpr std::uint32_t kDmaChannelMask = 0x1F;
constexpr std::uint32_t kEncodingShift = 16;
constexpr std::uint32_t kChannelsPerMap = 8;
constexpr std::uint32_t kStructureWords = DMA_STRUCTURE_BYTES / 4;
constexpr std::uint32_t kAlternateStructures = UDMA_ALT_SELECT;  // the alternate structures follow the primaries
constexpr std::uint32_t kControlFields = 0xFF03C000;             // sizes, increments and arbitration
constexpr std::uint32_t kTransferFields = DMACHCTL_XFERSIZE_MASK | DMACHCTL_XFERMODE_MASK;
constexpr std::uint32_t kMaxItems = 1024;

// The table as the application handed it; DMACTLBASE holds its address for the controller.
volatile std::uint32_t* table = nullptr;

volatile std::uint32_t* structure(std::uint32_t channelStructure) {
    return table + kStructureWords * (channelStructure & (kAlternateStructures | kDmaChannelMask));
}

struct AttributeRegisters {
    std::uint32_t attribute, set, clear;
};
constexpr AttributeRegisters kAttributes[] = {
    {UDMA_ATTR_USEBURST, DMAUSEBURSTSET, DMAUSEBURSTCLR},
    {UDMA_ATTR_ALTSELECT, DMAALTSET, DMAALTCLR},
    {UDMA_ATTR_HIGH_PRIORITY, DMAPRIOSET, DMAPRIOCLR},
    {UDMA_ATTR_REQMASK, DMAREQMASKSET, DMAREQMASKCLR},
};

// The end pointer of `items` items from `start` stepping by the increment field at `shift`.
std::uint32_t endPointer(const volatile void* start, std::uint32_t control, std::uint32_t shift, std::uint32_t items) {
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(start));
    const std::uint32_t inc = (control >> shift) & DMACHCTL_FIELD2;
    return inc == DMACHCTL_INC_NONE ? address : address + ((items - 1) << inc);
}

}  // namespace

void uDMAEnable() { reg::write(UDMA_BASE + DMACFG, DMACFG_MASTEN); }
void uDMADisable() { reg::write(UDMA_BASE + DMACFG, 0); }

void uDMAControlBaseSet(void* base) {
    table = static_cast<volatile std::uint32_t*>(base);
    reg::write(UDMA_BASE + DMACTLBASE, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base)));
}

void uDMAChannelAssign(std::uint32_t mapping) {
    const std::uint32_t channel = mapping & kDmaChannelMask;
    const std::uint32_t encoding = (mapping >> kEncodingShift) & DMACHMAP_FIELD;
    const std::uint32_t map = UDMA_BASE + DMACHMAP0 + 4 * (channel / kChannelsPerMap);
    const std::uint32_t shift = DMACHMAP_BITS * (channel % kChannelsPerMap);
    reg::write(map, (reg::read(map) & ~(DMACHMAP_FIELD << shift)) | encoding << shift);
}

void uDMAChannelAttributeEnable(std::uint32_t channel, std::uint32_t attributes) {
    for (const AttributeRegisters& a : kAttributes)
        if (attributes & a.attribute) reg::write(UDMA_BASE + a.set, 1u << (channel & kDmaChannelMask));
}

void uDMAChannelAttributeDisable(std::uint32_t channel, std::uint32_t attributes) {
    for (const AttributeRegisters& a : kAttributes)
        if (attributes & a.attribute) reg::write(UDMA_BASE + a.clear, 1u << (channel & kDmaChannelMask));
}

void uDMAChannelControlSet(std::uint32_t channelStructure, std::uint32_t control) {
    volatile std::uint32_t* s = structure(channelStructure);
    s[DMACHCTL / 4] = (s[DMACHCTL / 4] & ~kControlFields) | (control & kControlFields);
}

void uDMAChannelTransferSet(std::uint32_t channelStructure, std::uint32_t mode, const volatile void* source,
                            volatile void* destination, std::uint32_t items) {
    if (items == 0 || items > kMaxItems) return;
    volatile std::uint32_t* s = structure(channelStructure);
    std::uint32_t control = s[DMACHCTL / 4] & ~kTransferFields;
    // A scatter-gather on the alternate structure is its tasks' mode.
    if ((channelStructure & UDMA_ALT_SELECT) &&
        (mode == UDMA_MODE_MEM_SCATTER_GATHER || mode == UDMA_MODE_PER_SCATTER_GATHER))
        ++mode;
    control |= (items - 1) << DMACHCTL_XFERSIZE_SHIFT | mode;
    s[DMASRCENDP / 4] = endPointer(source, control, DMACHCTL_SRCINC_SHIFT, items);
    s[DMADSTENDP / 4] = endPointer(destination, control, DMACHCTL_DSTINC_SHIFT, items);
    s[DMACHCTL / 4] = control;
}

void uDMAChannelEnable(std::uint32_t channel) { reg::write(UDMA_BASE + DMAENASET, 1u << (channel & kDmaChannelMask)); }
void uDMAChannelDisable(std::uint32_t channel) { reg::write(UDMA_BASE + DMAENACLR, 1u << (channel & kDmaChannelMask)); }
bool uDMAChannelIsEnabled(std::uint32_t channel) {
    return reg::read(UDMA_BASE + DMAENASET) & (1u << (channel & kDmaChannelMask));
}
void uDMAChannelRequest(std::uint32_t channel) { reg::write(UDMA_BASE + DMASWREQ, 1u << (channel & kDmaChannelMask)); }

std::uint32_t uDMAChannelModeGet(std::uint32_t channelStructure) {
    return structure(channelStructure)[DMACHCTL / 4] & DMACHCTL_XFERMODE_MASK;
}

std::uint32_t uDMAChannelSizeGet(std::uint32_t channelStructure) {
    const std::uint32_t control = structure(channelStructure)[DMACHCTL / 4];
    if ((control & DMACHCTL_XFERMODE_MASK) == UDMA_MODE_STOP) return 0;
    return ((control & DMACHCTL_XFERSIZE_MASK) >> DMACHCTL_XFERSIZE_SHIFT) + 1;
}

std::uint32_t uDMAIntStatus() { return reg::read(UDMA_BASE + DMACHIS); }
void uDMAIntClear(std::uint32_t channels) { reg::write(UDMA_BASE + DMACHIS, channels); }
std::uint32_t uDMAErrorStatusGet() { return reg::read(UDMA_BASE + DMAERRCLR); }
void uDMAErrorStatusClear() { reg::write(UDMA_BASE + DMAERRCLR, DMAERRCLR_ERRCLR); }
