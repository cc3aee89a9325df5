#pragma once
// I2C3 master.
#include <cstdint>

inline constexpr std::uint32_t I2C3_BASE = 0x40023000;

inline constexpr std::uint32_t I2CMSA  = 0x000;  // (R/W) slave address, bit 0 = receive
inline constexpr std::uint32_t I2CMCS  = 0x004;  // (R) status / (W) control
inline constexpr std::uint32_t I2CMDR  = 0x008;  // (R/W) data
inline constexpr std::uint32_t I2CMTPR = 0x00C;  // (R/W) timer period
inline constexpr std::uint32_t I2CMCR  = 0x020;  // (R/W) configuration

inline constexpr std::uint32_t I2CMSA_RS = 1u << 0;  // receive (1) or send (0)
inline constexpr std::uint32_t I2CMSA_SA_SHIFT = 1;

// I2CMCS as written.
inline constexpr std::uint32_t I2CMCS_RUN   = 1u << 0;
inline constexpr std::uint32_t I2CMCS_START = 1u << 1;
inline constexpr std::uint32_t I2CMCS_STOP  = 1u << 2;
inline constexpr std::uint32_t I2CMCS_ACK   = 1u << 3;
inline constexpr std::uint32_t I2CMCS_HS    = 1u << 4;
// I2CMCS as read.
inline constexpr std::uint32_t I2CMCS_BUSY   = 1u << 0;
inline constexpr std::uint32_t I2CMCS_ERROR  = 1u << 1;
inline constexpr std::uint32_t I2CMCS_ADRACK = 1u << 2;
inline constexpr std::uint32_t I2CMCS_DATACK = 1u << 3;
inline constexpr std::uint32_t I2CMCS_ARBLST = 1u << 4;
inline constexpr std::uint32_t I2CMCS_IDLE   = 1u << 5;
inline constexpr std::uint32_t I2CMCS_BUSBSY = 1u << 6;
inline constexpr std::uint32_t I2CMCS_CLKTO  = 1u << 7;

inline constexpr std::uint32_t I2CMTPR_TPR_MASK = 0x7F;
inline constexpr std::uint32_t I2CMCR_MFE = 1u << 4;  // master function enable
