#pragma once
// System Control: clock gating and peripheral-ready registers.
#include <cstdint>

inline constexpr std::uint32_t SYSCTL_BASE = 0x400FE000;

inline constexpr std::uint32_t RCGC1    = 0x104;  // (R/W) legacy run-mode clock gating 1
inline constexpr std::uint32_t RCGC2    = 0x108;  // (R/W) legacy run-mode clock gating 2
inline constexpr std::uint32_t RCGCGPIO = 0x608;  // (R/W) GPIO run-mode clock gating
inline constexpr std::uint32_t RCGCUART = 0x618;  // (R/W) UART run-mode clock gating
inline constexpr std::uint32_t RCGCI2C  = 0x620;  // (R/W) I2C run-mode clock gating
inline constexpr std::uint32_t PRGPIO   = 0xA08;  // (RO) GPIO peripheral ready
inline constexpr std::uint32_t PRUART   = 0xA18;  // (RO) UART peripheral ready
inline constexpr std::uint32_t PRI2C    = 0xA20;  // (RO) I2C peripheral ready

inline constexpr std::uint32_t RCGC1_UART0 = 1u << 0;

// RCGC2 GPIOA..GPIOF, RCGCGPIO R0..R5 and PRGPIO R0..R5 share one layout: bit n is port n (A = 0).
inline constexpr std::uint32_t GPIO_PORT_BIT(unsigned port) { return 1u << port; }
inline constexpr std::uint32_t RCGC2_GPIOA = GPIO_PORT_BIT(0);
inline constexpr std::uint32_t RCGC2_GPIOF = GPIO_PORT_BIT(5);
inline constexpr std::uint32_t RCGCGPIO_R5 = GPIO_PORT_BIT(5);

inline constexpr std::uint32_t RCGCUART_R0 = 1u << 0;
inline constexpr std::uint32_t RCGCI2C_R3  = 1u << 3;
inline constexpr std::uint32_t PRUART_R0   = 1u << 0;
inline constexpr std::uint32_t PRI2C_R3    = 1u << 3;
