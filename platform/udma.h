#pragma once
// µDMA calls of the driver library: the controller and its channel control table, channel
// assignment and attributes, a channel's control word and transfer, software requests and the
// completion status. The table is the application's: 1024 bytes aligned on 1024 (the primary
// structures, then the alternate ones), in SRAM.
#include <cstdint>

// Channel assignments for uDMAChannelAssign: the encoding in bits 23:16, the channel in 7:0.
inline constexpr std::uint32_t UDMA_CH8_UART0RX = 0x00000008;
inline constexpr std::uint32_t UDMA_CH9_UART0TX = 0x00000009;
inline constexpr std::uint32_t UDMA_CH8_UART1RX = 0x00010008;
inline constexpr std::uint32_t UDMA_CH9_UART1TX = 0x00010009;
inline constexpr std::uint32_t UDMA_CH22_UART1RX = 0x00000016;
inline constexpr std::uint32_t UDMA_CH23_UART1TX = 0x00000017;
inline constexpr std::uint32_t UDMA_CH30_SW = 0x0000001E;
// Any channel as a software channel (encoding 4).
inline constexpr std::uint32_t UDMA_SOFTWARE_ENCODING = 0x00040000;

// Channel numbers, and the structure a call acts on: the primary or the alternate.
inline constexpr std::uint32_t UDMA_CHANNEL_UART0RX = 8;
inline constexpr std::uint32_t UDMA_CHANNEL_UART0TX = 9;
inline constexpr std::uint32_t UDMA_CHANNEL_UART1RX = 22;
inline constexpr std::uint32_t UDMA_CHANNEL_UART1TX = 23;
inline constexpr std::uint32_t UDMA_CHANNEL_SW = 30;
inline constexpr std::uint32_t UDMA_PRI_SELECT = 0x00;
inline constexpr std::uint32_t UDMA_ALT_SELECT = 0x20;

// Attributes for uDMAChannelAttributeEnable and Disable.
inline constexpr std::uint32_t UDMA_ATTR_USEBURST = 0x1;   // only burst requests
inline constexpr std::uint32_t UDMA_ATTR_ALTSELECT = 0x2;  // the alternate structure in use
inline constexpr std::uint32_t UDMA_ATTR_HIGH_PRIORITY = 0x4;
inline constexpr std::uint32_t UDMA_ATTR_REQMASK = 0x8;  // the peripheral's requests ignored
inline constexpr std::uint32_t UDMA_ATTR_ALL = 0xF;

// Control words for uDMAChannelControlSet, combined by OR: they are DMACHCTL's fields.
inline constexpr std::uint32_t UDMA_DST_INC_8 = 0x00000000;
inline constexpr std::uint32_t UDMA_DST_INC_16 = 0x40000000;
inline constexpr std::uint32_t UDMA_DST_INC_32 = 0x80000000;
inline constexpr std::uint32_t UDMA_DST_INC_NONE = 0xC0000000;
inline constexpr std::uint32_t UDMA_SRC_INC_8 = 0x00000000;
inline constexpr std::uint32_t UDMA_SRC_INC_16 = 0x04000000;
inline constexpr std::uint32_t UDMA_SRC_INC_32 = 0x08000000;
inline constexpr std::uint32_t UDMA_SRC_INC_NONE = 0x0C000000;
inline constexpr std::uint32_t UDMA_SIZE_8 = 0x00000000;  // source and destination
inline constexpr std::uint32_t UDMA_SIZE_16 = 0x11000000;
inline constexpr std::uint32_t UDMA_SIZE_32 = 0x22000000;
inline constexpr std::uint32_t UDMA_ARB_1 = 0x00000000;
inline constexpr std::uint32_t UDMA_ARB_2 = 0x00004000;
inline constexpr std::uint32_t UDMA_ARB_4 = 0x00008000;
inline constexpr std::uint32_t UDMA_ARB_8 = 0x0000C000;
inline constexpr std::uint32_t UDMA_ARB_16 = 0x00010000;
inline constexpr std::uint32_t UDMA_ARB_1024 = 0x00028000;
inline constexpr std::uint32_t UDMA_NEXT_USEBURST = 0x00000008;

// Transfer modes: DMACHCTL's XFERMODE.
inline constexpr std::uint32_t UDMA_MODE_STOP = 0;
inline constexpr std::uint32_t UDMA_MODE_BASIC = 1;
inline constexpr std::uint32_t UDMA_MODE_AUTO = 2;
inline constexpr std::uint32_t UDMA_MODE_PINGPONG = 3;
inline constexpr std::uint32_t UDMA_MODE_MEM_SCATTER_GATHER = 4;
inline constexpr std::uint32_t UDMA_MODE_PER_SCATTER_GATHER = 6;

void uDMAEnable();
void uDMADisable();
// The channel control table; base is 1024-aligned.
void uDMAControlBaseSet(void* base);
void uDMAChannelAssign(std::uint32_t mapping);
void uDMAChannelAttributeEnable(std::uint32_t channel, std::uint32_t attributes);
void uDMAChannelAttributeDisable(std::uint32_t channel, std::uint32_t attributes);
// Sets the item size, increments and arbitration of a structure (channel | UDMA_PRI_SELECT or
// UDMA_ALT_SELECT), keeping its transfer size and mode.
void uDMAChannelControlSet(std::uint32_t channelStructure, std::uint32_t control);
// Sets a structure's end pointers from the start addresses and the increments, its transfer size
// (1-1024 items) and mode.
void uDMAChannelTransferSet(std::uint32_t channelStructure, std::uint32_t mode, const volatile void* source,
                            volatile void* destination, std::uint32_t items);
void uDMAChannelEnable(std::uint32_t channel);
void uDMAChannelDisable(std::uint32_t channel);
bool uDMAChannelIsEnabled(std::uint32_t channel);
void uDMAChannelRequest(std::uint32_t channel);  // a software request
// The structure's mode as the controller has left it (UDMA_MODE_STOP once it is done).
std::uint32_t uDMAChannelModeGet(std::uint32_t channelStructure);
// Items a structure still has to move.
std::uint32_t uDMAChannelSizeGet(std::uint32_t channelStructure);
std::uint32_t uDMAIntStatus();  // a bit per channel whose transfer completed
void uDMAIntClear(std::uint32_t channels);
std::uint32_t uDMAErrorStatusGet();
void uDMAErrorStatusClear();
