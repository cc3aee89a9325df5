/*
 * Packs a complete clock choice into one 32-bit word at compile time, which SysCtlClockSet later
 * takes apart with the same masks and shifts. Flags of different groups occupy separate bits, so
 * they can be or'ed in any order; two flags of one group merge into some other value, so give one
 * of each. A group left out reads as zero, which means the PLL, the main oscillator and no
 * division. systemClockHz works the other way, from the registers that result back to a frequency.
 */
#pragma once
// The configuration flags SysCtlClockSet takes, or'ed together: one system divider, the PLL or
// the oscillator, one oscillator source, the crystal on the main oscillator, and optionally the
// main oscillator disabled. The fields sit where RCC keeps them (XTAL bits 10:6, OSCSRC bits 5:4,
// BYPASS bit 11, MOSCDIS bit 0), the 32.768 kHz source in bit 3, and the divider in bits 30:23
// as twice its value, so that half divisors (SYSCTL_SYSDIV_2_5: 200 MHz / 2.5 = 80 MHz) are one
// more than a whole one's.
#include <cstdint>

#include "board/regs/sysctl.h"

// SysCtlClockSet shifts down by this same amount to get the half steps back, so the position is
// private to the flag word: the register fields are built anew by rcc2Divider.
inline constexpr std::uint32_t SYSCTL_SYSDIV_SHIFT = 23;
// Eight bits hold up to 255 half steps. The largest value named below is 128, for
// SYSCTL_SYSDIV_64, so bit 31 stays clear.
inline constexpr std::uint32_t SYSCTL_SYSDIV_MASK = 0xFFu << SYSCTL_SYSDIV_SHIFT;

// The system divider: SYSCTL_SYSDIV_n divides by n, SYSCTL_SYSDIV_n_5 by n and a half (with the
// PLL only). Through the PLL, the divider takes its 200 MHz; without it, the oscillator.
constexpr std::uint32_t sysctlSysdiv(std::uint32_t halves) { return halves << SYSCTL_SYSDIV_SHIFT; }

// Two half steps, the smallest divider SysCtlClockSet works with: it raises 0 and 1 to 2, so
// leaving the divider out has the same effect. With the oscillator the divider is then left
// switched off (USESYSDIV clear).
inline constexpr std::uint32_t SYSCTL_SYSDIV_1 = sysctlSysdiv(2);
// Whole divisors have an even count of half steps, which rcc2Divider turns into SYSDIV2 = halves /
// 2 - 1: here 4 / 2 - 1 = 1, and the hardware divides by one more than the field.
inline constexpr std::uint32_t SYSCTL_SYSDIV_2 = sysctlSysdiv(4);
inline constexpr std::uint32_t SYSCTL_SYSDIV_3 = sysctlSysdiv(6);
// Through the PLL: 8 half steps, SYSDIV2 = 3, 200 MHz / 4 = 50 MHz.
inline constexpr std::uint32_t SYSCTL_SYSDIV_4 = sysctlSysdiv(8);
inline constexpr std::uint32_t SYSCTL_SYSDIV_5 = sysctlSysdiv(10);
inline constexpr std::uint32_t SYSCTL_SYSDIV_6 = sysctlSysdiv(12);
inline constexpr std::uint32_t SYSCTL_SYSDIV_7 = sysctlSysdiv(14);
inline constexpr std::uint32_t SYSCTL_SYSDIV_8 = sysctlSysdiv(16);
inline constexpr std::uint32_t SYSCTL_SYSDIV_9 = sysctlSysdiv(18);
// 20 half steps give SYSDIV2 = 9: 20 MHz through the PLL, or 1.6 MHz from the 16 MHz PIOSC with
// the PLL bypassed.
inline constexpr std::uint32_t SYSCTL_SYSDIV_10 = sysctlSysdiv(20);
inline constexpr std::uint32_t SYSCTL_SYSDIV_11 = sysctlSysdiv(22);
inline constexpr std::uint32_t SYSCTL_SYSDIV_12 = sysctlSysdiv(24);
inline constexpr std::uint32_t SYSCTL_SYSDIV_13 = sysctlSysdiv(26);
inline constexpr std::uint32_t SYSCTL_SYSDIV_14 = sysctlSysdiv(28);
inline constexpr std::uint32_t SYSCTL_SYSDIV_15 = sysctlSysdiv(30);
inline constexpr std::uint32_t SYSCTL_SYSDIV_16 = sysctlSysdiv(32);
inline constexpr std::uint32_t SYSCTL_SYSDIV_17 = sysctlSysdiv(34);
inline constexpr std::uint32_t SYSCTL_SYSDIV_18 = sysctlSysdiv(36);
inline constexpr std::uint32_t SYSCTL_SYSDIV_19 = sysctlSysdiv(38);
inline constexpr std::uint32_t SYSCTL_SYSDIV_20 = sysctlSysdiv(40);
inline constexpr std::uint32_t SYSCTL_SYSDIV_21 = sysctlSysdiv(42);
inline constexpr std::uint32_t SYSCTL_SYSDIV_22 = sysctlSysdiv(44);
inline constexpr std::uint32_t SYSCTL_SYSDIV_23 = sysctlSysdiv(46);
inline constexpr std::uint32_t SYSCTL_SYSDIV_24 = sysctlSysdiv(48);
// 50 half steps give SYSDIV2 = 24, and 200 MHz / 25 = 8 MHz.
inline constexpr std::uint32_t SYSCTL_SYSDIV_25 = sysctlSysdiv(50);
inline constexpr std::uint32_t SYSCTL_SYSDIV_26 = sysctlSysdiv(52);
inline constexpr std::uint32_t SYSCTL_SYSDIV_27 = sysctlSysdiv(54);
inline constexpr std::uint32_t SYSCTL_SYSDIV_28 = sysctlSysdiv(56);
inline constexpr std::uint32_t SYSCTL_SYSDIV_29 = sysctlSysdiv(58);
inline constexpr std::uint32_t SYSCTL_SYSDIV_30 = sysctlSysdiv(60);
inline constexpr std::uint32_t SYSCTL_SYSDIV_31 = sysctlSysdiv(62);
inline constexpr std::uint32_t SYSCTL_SYSDIV_32 = sysctlSysdiv(64);
inline constexpr std::uint32_t SYSCTL_SYSDIV_33 = sysctlSysdiv(66);
inline constexpr std::uint32_t SYSCTL_SYSDIV_34 = sysctlSysdiv(68);
inline constexpr std::uint32_t SYSCTL_SYSDIV_35 = sysctlSysdiv(70);
inline constexpr std::uint32_t SYSCTL_SYSDIV_36 = sysctlSysdiv(72);
inline constexpr std::uint32_t SYSCTL_SYSDIV_37 = sysctlSysdiv(74);
inline constexpr std::uint32_t SYSCTL_SYSDIV_38 = sysctlSysdiv(76);
inline constexpr std::uint32_t SYSCTL_SYSDIV_39 = sysctlSysdiv(78);
inline constexpr std::uint32_t SYSCTL_SYSDIV_40 = sysctlSysdiv(80);
inline constexpr std::uint32_t SYSCTL_SYSDIV_41 = sysctlSysdiv(82);
inline constexpr std::uint32_t SYSCTL_SYSDIV_42 = sysctlSysdiv(84);
inline constexpr std::uint32_t SYSCTL_SYSDIV_43 = sysctlSysdiv(86);
inline constexpr std::uint32_t SYSCTL_SYSDIV_44 = sysctlSysdiv(88);
inline constexpr std::uint32_t SYSCTL_SYSDIV_45 = sysctlSysdiv(90);
inline constexpr std::uint32_t SYSCTL_SYSDIV_46 = sysctlSysdiv(92);
inline constexpr std::uint32_t SYSCTL_SYSDIV_47 = sysctlSysdiv(94);
inline constexpr std::uint32_t SYSCTL_SYSDIV_48 = sysctlSysdiv(96);
inline constexpr std::uint32_t SYSCTL_SYSDIV_49 = sysctlSysdiv(98);
// 100 half steps give SYSDIV2 = 49: 4 MHz through the PLL, 320 kHz from PIOSC.
inline constexpr std::uint32_t SYSCTL_SYSDIV_50 = sysctlSysdiv(100);
inline constexpr std::uint32_t SYSCTL_SYSDIV_51 = sysctlSysdiv(102);
inline constexpr std::uint32_t SYSCTL_SYSDIV_52 = sysctlSysdiv(104);
inline constexpr std::uint32_t SYSCTL_SYSDIV_53 = sysctlSysdiv(106);
inline constexpr std::uint32_t SYSCTL_SYSDIV_54 = sysctlSysdiv(108);
inline constexpr std::uint32_t SYSCTL_SYSDIV_55 = sysctlSysdiv(110);
inline constexpr std::uint32_t SYSCTL_SYSDIV_56 = sysctlSysdiv(112);
inline constexpr std::uint32_t SYSCTL_SYSDIV_57 = sysctlSysdiv(114);
inline constexpr std::uint32_t SYSCTL_SYSDIV_58 = sysctlSysdiv(116);
inline constexpr std::uint32_t SYSCTL_SYSDIV_59 = sysctlSysdiv(118);
inline constexpr std::uint32_t SYSCTL_SYSDIV_60 = sysctlSysdiv(120);
inline constexpr std::uint32_t SYSCTL_SYSDIV_61 = sysctlSysdiv(122);
inline constexpr std::uint32_t SYSCTL_SYSDIV_62 = sysctlSysdiv(124);
inline constexpr std::uint32_t SYSCTL_SYSDIV_63 = sysctlSysdiv(126);
// The largest divisor: 128 half steps give SYSDIV2 = 63, all six bits of that field set, so a
// larger one could not be encoded. Through the PLL this is 200 MHz / 64 = 3.125 MHz.
inline constexpr std::uint32_t SYSCTL_SYSDIV_64 = sysctlSysdiv(128);
// An odd count selects DIV400 in rcc2Divider. Here 5 - 1 = 4 is written across SYSDIV2 and
// SYSDIV2LSB, as 2 and 0, and systemClockHz reads it back as 2 * 2 + 0 + 1 = 5, so 400 MHz / 5 =
// 80 MHz. Without the PLL the same flag gives 5 / 2 - 1 = 1 and divides by 2.
inline constexpr std::uint32_t SYSCTL_SYSDIV_2_5 = sysctlSysdiv(5);
// 7 - 1 = 6 puts 3 in SYSDIV2 and 0 in SYSDIV2LSB. An odd count less one is even, so SYSDIV2LSB is
// 0 for each of the half divisors. 400 MHz / 7 is about 57.14 MHz, which systemClockHz truncates
// to whole hertz.
inline constexpr std::uint32_t SYSCTL_SYSDIV_3_5 = sysctlSysdiv(7);
inline constexpr std::uint32_t SYSCTL_SYSDIV_4_5 = sysctlSysdiv(9);
inline constexpr std::uint32_t SYSCTL_SYSDIV_5_5 = sysctlSysdiv(11);
inline constexpr std::uint32_t SYSCTL_SYSDIV_6_5 = sysctlSysdiv(13);
inline constexpr std::uint32_t SYSCTL_SYSDIV_7_5 = sysctlSysdiv(15);
inline constexpr std::uint32_t SYSCTL_SYSDIV_8_5 = sysctlSysdiv(17);
inline constexpr std::uint32_t SYSCTL_SYSDIV_9_5 = sysctlSysdiv(19);
inline constexpr std::uint32_t SYSCTL_SYSDIV_10_5 = sysctlSysdiv(21);
inline constexpr std::uint32_t SYSCTL_SYSDIV_11_5 = sysctlSysdiv(23);
// 25 half steps: 400 MHz / 25 = 16 MHz exactly. From the oscillator it divides by 12, the half
// being dropped.
inline constexpr std::uint32_t SYSCTL_SYSDIV_12_5 = sysctlSysdiv(25);
inline constexpr std::uint32_t SYSCTL_SYSDIV_13_5 = sysctlSysdiv(27);
inline constexpr std::uint32_t SYSCTL_SYSDIV_14_5 = sysctlSysdiv(29);
inline constexpr std::uint32_t SYSCTL_SYSDIV_15_5 = sysctlSysdiv(31);
inline constexpr std::uint32_t SYSCTL_SYSDIV_16_5 = sysctlSysdiv(33);
inline constexpr std::uint32_t SYSCTL_SYSDIV_17_5 = sysctlSysdiv(35);
inline constexpr std::uint32_t SYSCTL_SYSDIV_18_5 = sysctlSysdiv(37);
inline constexpr std::uint32_t SYSCTL_SYSDIV_19_5 = sysctlSysdiv(39);
inline constexpr std::uint32_t SYSCTL_SYSDIV_20_5 = sysctlSysdiv(41);
inline constexpr std::uint32_t SYSCTL_SYSDIV_21_5 = sysctlSysdiv(43);
inline constexpr std::uint32_t SYSCTL_SYSDIV_22_5 = sysctlSysdiv(45);
inline constexpr std::uint32_t SYSCTL_SYSDIV_23_5 = sysctlSysdiv(47);
inline constexpr std::uint32_t SYSCTL_SYSDIV_24_5 = sysctlSysdiv(49);
inline constexpr std::uint32_t SYSCTL_SYSDIV_25_5 = sysctlSysdiv(51);
inline constexpr std::uint32_t SYSCTL_SYSDIV_26_5 = sysctlSysdiv(53);
inline constexpr std::uint32_t SYSCTL_SYSDIV_27_5 = sysctlSysdiv(55);
inline constexpr std::uint32_t SYSCTL_SYSDIV_28_5 = sysctlSysdiv(57);
inline constexpr std::uint32_t SYSCTL_SYSDIV_29_5 = sysctlSysdiv(59);
inline constexpr std::uint32_t SYSCTL_SYSDIV_30_5 = sysctlSysdiv(61);
inline constexpr std::uint32_t SYSCTL_SYSDIV_31_5 = sysctlSysdiv(63);
inline constexpr std::uint32_t SYSCTL_SYSDIV_32_5 = sysctlSysdiv(65);
inline constexpr std::uint32_t SYSCTL_SYSDIV_33_5 = sysctlSysdiv(67);
inline constexpr std::uint32_t SYSCTL_SYSDIV_34_5 = sysctlSysdiv(69);
inline constexpr std::uint32_t SYSCTL_SYSDIV_35_5 = sysctlSysdiv(71);
inline constexpr std::uint32_t SYSCTL_SYSDIV_36_5 = sysctlSysdiv(73);
inline constexpr std::uint32_t SYSCTL_SYSDIV_37_5 = sysctlSysdiv(75);
inline constexpr std::uint32_t SYSCTL_SYSDIV_38_5 = sysctlSysdiv(77);
inline constexpr std::uint32_t SYSCTL_SYSDIV_39_5 = sysctlSysdiv(79);
inline constexpr std::uint32_t SYSCTL_SYSDIV_40_5 = sysctlSysdiv(81);
inline constexpr std::uint32_t SYSCTL_SYSDIV_41_5 = sysctlSysdiv(83);
inline constexpr std::uint32_t SYSCTL_SYSDIV_42_5 = sysctlSysdiv(85);
inline constexpr std::uint32_t SYSCTL_SYSDIV_43_5 = sysctlSysdiv(87);
inline constexpr std::uint32_t SYSCTL_SYSDIV_44_5 = sysctlSysdiv(89);
inline constexpr std::uint32_t SYSCTL_SYSDIV_45_5 = sysctlSysdiv(91);
inline constexpr std::uint32_t SYSCTL_SYSDIV_46_5 = sysctlSysdiv(93);
inline constexpr std::uint32_t SYSCTL_SYSDIV_47_5 = sysctlSysdiv(95);
inline constexpr std::uint32_t SYSCTL_SYSDIV_48_5 = sysctlSysdiv(97);
inline constexpr std::uint32_t SYSCTL_SYSDIV_49_5 = sysctlSysdiv(99);
inline constexpr std::uint32_t SYSCTL_SYSDIV_50_5 = sysctlSysdiv(101);
inline constexpr std::uint32_t SYSCTL_SYSDIV_51_5 = sysctlSysdiv(103);
inline constexpr std::uint32_t SYSCTL_SYSDIV_52_5 = sysctlSysdiv(105);
inline constexpr std::uint32_t SYSCTL_SYSDIV_53_5 = sysctlSysdiv(107);
inline constexpr std::uint32_t SYSCTL_SYSDIV_54_5 = sysctlSysdiv(109);
inline constexpr std::uint32_t SYSCTL_SYSDIV_55_5 = sysctlSysdiv(111);
inline constexpr std::uint32_t SYSCTL_SYSDIV_56_5 = sysctlSysdiv(113);
inline constexpr std::uint32_t SYSCTL_SYSDIV_57_5 = sysctlSysdiv(115);
inline constexpr std::uint32_t SYSCTL_SYSDIV_58_5 = sysctlSysdiv(117);
inline constexpr std::uint32_t SYSCTL_SYSDIV_59_5 = sysctlSysdiv(119);
inline constexpr std::uint32_t SYSCTL_SYSDIV_60_5 = sysctlSysdiv(121);
inline constexpr std::uint32_t SYSCTL_SYSDIV_61_5 = sysctlSysdiv(123);
// 125 half steps: 400 MHz / 125 = 3.2 MHz exactly.
inline constexpr std::uint32_t SYSCTL_SYSDIV_62_5 = sysctlSysdiv(125);
// The largest half divisor: 126 is written, so SYSDIV2 is 63 with SYSDIV2LSB 0, and 400 MHz / 127
// is about 3.15 MHz.
inline constexpr std::uint32_t SYSCTL_SYSDIV_63_5 = sysctlSysdiv(127);

// The system clock through the PLL (400 MHz, halved before the divider) or from the oscillator.
inline constexpr std::uint32_t SYSCTL_USE_PLL = 0;
// The one bit that decides between the two: SYSCTL_USE_PLL is 0 and cannot override it when both
// are or'ed in. With it set, SysCtlClockSet leaves the PLL powered down and does not wait for a
// lock.
inline constexpr std::uint32_t SYSCTL_USE_OSC = RCC_BYPASS;

// The oscillator: the main oscillator, PIOSC (16 MHz), PIOSC / 4, the low-frequency oscillator
// (about 30 kHz), or the hibernation module's 32.768 kHz. The PLL takes the first two only.
inline constexpr std::uint32_t SYSCTL_OSC_MAIN = RCC_OSCSRC_MOSC;
// With this source SysCtlClockSet does not start or wait for the main oscillator. Bypassing the
// PLL with SYSCTL_SYSDIV_1 then gives 16 MHz.
inline constexpr std::uint32_t SYSCTL_OSC_INT = RCC_OSCSRC_PIOSC;
// 4 MHz before the divider, for use with SYSCTL_USE_OSC.
inline constexpr std::uint32_t SYSCTL_OSC_INT4 = RCC_OSCSRC_PIOSC4;
// For use with SYSCTL_USE_OSC. The frequency is nominal, so a rate computed from systemClockHz's
// 30,000 is only approximate.
inline constexpr std::uint32_t SYSCTL_OSC_INT30 = RCC_OSCSRC_LFIOSC;
// RCC's two-bit OSCSRC has no code for this source, so it gets a bit of its own. SysCtlClockSet
// tests it first and writes source 7 to RCC2's OSCSRC2, whatever bits 5:4 hold.
inline constexpr std::uint32_t SYSCTL_OSC_EXT32 = 1u << 3;
// Both parts are needed to tell the sources apart: SYSCTL_OSC_EXT32 leaves bits 5:4 zero, just as
// the main oscillator does.
inline constexpr std::uint32_t SYSCTL_OSC_MASK = RCC_OSCSRC_MASK | SYSCTL_OSC_EXT32;

// The main oscillator stopped (only when another oscillator is used).
inline constexpr std::uint32_t SYSCTL_MAIN_OSC_DIS = RCC_MOSCDIS;

// The crystal on the main oscillator, as RCC.XTAL names it.
inline constexpr std::uint32_t SYSCTL_XTAL_4MHZ = 0x06u << RCC_XTAL_SHIFT;
// The codes below rise by one with each higher frequency. They must match the crystal fitted: the
// PLL is set up for its 400 MHz from this field, and with the PLL bypassed systemClockHz looks the
// frequency up by it.
inline constexpr std::uint32_t SYSCTL_XTAL_4_09MHZ = 0x07u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_4_91MHZ = 0x08u << RCC_XTAL_SHIFT;
// The lowest crystal the PLL accepts; the slower ones above serve with SYSCTL_USE_OSC.
inline constexpr std::uint32_t SYSCTL_XTAL_5MHZ = 0x09u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_5_12MHZ = 0x0Au << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_6MHZ = 0x0Bu << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_6_14MHZ = 0x0Cu << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_7_37MHZ = 0x0Du << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_8MHZ = 0x0Eu << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_8_19MHZ = 0x0Fu << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_10MHZ = 0x10u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_12MHZ = 0x11u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_12_2MHZ = 0x12u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_13_5MHZ = 0x13u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_14_3MHZ = 0x14u << RCC_XTAL_SHIFT;
// 0x15 << 6 = 0x540. Together with SYSCTL_SYSDIV_2_5, the PLL and the main oscillator the whole
// word is 0x02800540, for 80 MHz.
inline constexpr std::uint32_t SYSCTL_XTAL_16MHZ = 0x15u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_16_3MHZ = 0x16u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_18MHZ = 0x17u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_20MHZ = 0x18u << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t SYSCTL_XTAL_24MHZ = 0x19u << RCC_XTAL_SHIFT;
// The highest crystal code named here; the five-bit field itself reaches 0x1F.
inline constexpr std::uint32_t SYSCTL_XTAL_25MHZ = 0x1Au << RCC_XTAL_SHIFT;
