#pragma once
// System Control: identification, reset cause, clock configuration, clock gating (the legacy
// RCGC0-2 and the per-peripheral registers) and the peripheral present and ready registers.
#include <cstdint>

inline constexpr std::uint32_t SYSCTL_BASE = 0x400FE000;
inline constexpr std::uint32_t SYSCTL_IRQ  = 28;  // NVIC interrupt number of System Control

inline constexpr std::uint32_t DID0       = 0x000;  // (RO) device identification 0
inline constexpr std::uint32_t DID1       = 0x004;  // (RO) device identification 1
inline constexpr std::uint32_t RIS        = 0x050;  // (RO) raw interrupt status
inline constexpr std::uint32_t IMC        = 0x054;  // (R/W) interrupt mask control
inline constexpr std::uint32_t MISC       = 0x058;  // (R/W1C) masked interrupt status and clear
inline constexpr std::uint32_t RESC       = 0x05C;  // (R/W) reset cause
inline constexpr std::uint32_t RCC        = 0x060;  // (R/W) run-mode clock configuration
inline constexpr std::uint32_t GPIOHBCTL  = 0x06C;  // (R/W) GPIO high-performance bus control
inline constexpr std::uint32_t RCC2       = 0x070;  // (R/W) run-mode clock configuration 2
inline constexpr std::uint32_t MOSCCTL    = 0x07C;  // (R/W) main oscillator control
inline constexpr std::uint32_t RCGC0      = 0x100;  // (R/W) legacy run-mode clock gating 0
inline constexpr std::uint32_t RCGC1      = 0x104;  // (R/W) legacy run-mode clock gating 1
inline constexpr std::uint32_t RCGC2      = 0x108;  // (R/W) legacy run-mode clock gating 2
inline constexpr std::uint32_t SCGC0      = 0x110;  // (R/W) legacy sleep-mode clock gating 0
inline constexpr std::uint32_t SCGC1      = 0x114;  // (R/W) legacy sleep-mode clock gating 1
inline constexpr std::uint32_t SCGC2      = 0x118;  // (R/W) legacy sleep-mode clock gating 2
inline constexpr std::uint32_t DCGC0      = 0x120;  // (R/W) legacy deep-sleep clock gating 0
inline constexpr std::uint32_t DCGC1      = 0x124;  // (R/W) legacy deep-sleep clock gating 1
inline constexpr std::uint32_t DCGC2      = 0x128;  // (R/W) legacy deep-sleep clock gating 2
inline constexpr std::uint32_t DSLPCLKCFG = 0x144;  // (R/W) deep-sleep clock configuration
inline constexpr std::uint32_t PLLFREQ0   = 0x160;  // (RO) PLL frequency 0
inline constexpr std::uint32_t PLLFREQ1   = 0x164;  // (RO) PLL frequency 1
inline constexpr std::uint32_t PLLSTAT    = 0x168;  // (RO) PLL status

// Reset values of the clock configuration: the precision internal oscillator, PLL bypassed.
inline constexpr std::uint32_t RCC_RESET        = 0x078E3AD1;
inline constexpr std::uint32_t RCC2_RESET       = 0x07C06810;
inline constexpr std::uint32_t DSLPCLKCFG_RESET = 0x07800000;
inline constexpr std::uint32_t PLLFREQ0_RESET   = 0x00000032;  // MINT 50
inline constexpr std::uint32_t PLLFREQ1_RESET   = 0x00000001;  // N 1

inline constexpr std::uint32_t RCC_MOSCDIS      = 1u << 0;
inline constexpr std::uint32_t RCC_OSCSRC_SHIFT = 4;
inline constexpr std::uint32_t RCC_OSCSRC_MASK  = 3u << RCC_OSCSRC_SHIFT;
inline constexpr std::uint32_t RCC_XTAL_SHIFT   = 6;
inline constexpr std::uint32_t RCC_XTAL_MASK    = 0x1Fu << RCC_XTAL_SHIFT;
inline constexpr std::uint32_t RCC_BYPASS       = 1u << 11;
inline constexpr std::uint32_t RCC_PWRDN        = 1u << 13;
inline constexpr std::uint32_t RCC_PWMDIV_SHIFT = 17;  // the PWM clock is the system clock / 2^(PWMDIV+1), at most /64
inline constexpr std::uint32_t RCC_PWMDIV_MASK  = 7u << RCC_PWMDIV_SHIFT;
inline constexpr std::uint32_t RCC_USEPWMDIV    = 1u << 20;
inline constexpr std::uint32_t RCC_USESYSDIV    = 1u << 22;
inline constexpr std::uint32_t RCC_SYSDIV_SHIFT = 23;
inline constexpr std::uint32_t RCC_SYSDIV_MASK  = 0xFu << RCC_SYSDIV_SHIFT;
inline constexpr std::uint32_t RCC_ACG          = 1u << 27;
inline constexpr std::uint32_t RCC_WRITABLE = RCC_MOSCDIS | RCC_OSCSRC_MASK | RCC_XTAL_MASK | RCC_BYPASS | RCC_PWRDN |
                                              RCC_PWMDIV_MASK | RCC_USEPWMDIV | RCC_USESYSDIV | RCC_SYSDIV_MASK |
                                              RCC_ACG;
inline constexpr std::uint32_t RCC_OSCSRC_MOSC   = 0u << RCC_OSCSRC_SHIFT;  // main oscillator
inline constexpr std::uint32_t RCC_OSCSRC_PIOSC  = 1u << RCC_OSCSRC_SHIFT;  // precision internal oscillator, 16 MHz
inline constexpr std::uint32_t RCC_OSCSRC_PIOSC4 = 2u << RCC_OSCSRC_SHIFT;  // PIOSC / 4
inline constexpr std::uint32_t RCC_OSCSRC_LFIOSC = 3u << RCC_OSCSRC_SHIFT;  // low-frequency internal oscillator
inline constexpr std::uint32_t RCC_XTAL_16MHZ    = 0x15u << RCC_XTAL_SHIFT;

// The crystal frequency each RCC XTAL value names, in Hz; 0 where the value is reserved.
inline constexpr std::uint32_t RCC_XTAL_HZ[32] = {
    0,          0,          0,          0,          0,          0,           // 0x00-0x05 reserved
    4'000'000,  4'096'000,  4'915'200,  5'000'000,  5'120'000,  6'000'000,   // 0x06-0x0B
    6'144'000,  7'372'800,  8'000'000,  8'192'000,  10'000'000, 12'000'000,  // 0x0C-0x11
    12'288'000, 13'560'000, 14'318'180, 16'000'000, 16'384'000, 18'000'000,  // 0x12-0x17
    20'000'000, 24'000'000, 25'000'000, 0,          0,          0,           // 0x18-0x1D
    0,          0,                                                           // 0x1E-0x1F
};

inline constexpr std::uint32_t RCC2_OSCSRC2_SHIFT = 4;
inline constexpr std::uint32_t RCC2_OSCSRC2_MASK  = 7u << RCC2_OSCSRC2_SHIFT;
inline constexpr std::uint32_t RCC2_BYPASS2       = 1u << 11;
inline constexpr std::uint32_t RCC2_PWRDN2        = 1u << 13;
inline constexpr std::uint32_t RCC2_USBPWRDN      = 1u << 14;
inline constexpr std::uint32_t RCC2_SYSDIV2LSB    = 1u << 22;
inline constexpr std::uint32_t RCC2_SYSDIV2_SHIFT = 23;
inline constexpr std::uint32_t RCC2_SYSDIV2_MASK  = 0x3Fu << RCC2_SYSDIV2_SHIFT;
inline constexpr std::uint32_t RCC2_DIV400        = 1u << 30;
inline constexpr std::uint32_t RCC2_USERCC2       = 1u << 31;
inline constexpr std::uint32_t RCC2_OSCSRC2_32768 = 7u << RCC2_OSCSRC2_SHIFT;  // the hibernation module's 32.768 kHz
inline constexpr std::uint32_t RCC2_WRITABLE      = RCC2_OSCSRC2_MASK | RCC2_BYPASS2 | RCC2_PWRDN2 | RCC2_USBPWRDN |
                                               RCC2_SYSDIV2LSB | RCC2_SYSDIV2_MASK | RCC2_DIV400 | RCC2_USERCC2;

inline constexpr std::uint32_t PLLSTAT_LOCK = 1u << 0;  // the PLL has locked

// Interrupt bits shared by RIS, IMC and MISC.
inline constexpr std::uint32_t SYSCTL_INT_BOR     = 1u << 1;   // brown-out
inline constexpr std::uint32_t SYSCTL_INT_MOF     = 1u << 3;   // main oscillator failure
inline constexpr std::uint32_t SYSCTL_INT_PLLL    = 1u << 6;   // PLL lock
inline constexpr std::uint32_t SYSCTL_INT_USBPLLL = 1u << 7;   // USB PLL lock
inline constexpr std::uint32_t SYSCTL_INT_MOSCPUP = 1u << 8;   // main oscillator powered up
inline constexpr std::uint32_t SYSCTL_INT_VDDA    = 1u << 10;  // VDDA power good
inline constexpr std::uint32_t SYSCTL_INT_ALL =
    SYSCTL_INT_BOR | SYSCTL_INT_MOF | SYSCTL_INT_PLLL | SYSCTL_INT_USBPLLL | SYSCTL_INT_MOSCPUP | SYSCTL_INT_VDDA;

inline constexpr std::uint32_t RESC_EXT            = 1u << 0;             // external reset (the RST pin)
inline constexpr std::uint32_t RESC_POR            = 1u << 1;             // power-on reset
inline constexpr std::uint32_t RESC_BOR            = 1u << 2;             // brown-out reset
inline constexpr std::uint32_t RESC_WDT0           = 1u << 3;             // Watchdog 0 reset
inline constexpr std::uint32_t RESC_SW             = 1u << 4;             // software reset (AIRCR.SYSRESETREQ)
inline constexpr std::uint32_t RESC_WDT1           = 1u << 5;             // Watchdog 1 reset
inline constexpr std::uint32_t RESC_MOSCFAIL       = 1u << 16;            // main oscillator failure reset
inline constexpr std::uint32_t RESC_WRITABLE       = 0x3Fu | (1u << 16);  // EXT, POR, BOR, WDT0, SW, WDT1, MOSCFAIL
inline constexpr std::uint32_t MOSCCTL_WRITABLE    = 0x7;                 // CVAL, MOSCIM, NOXTAL
inline constexpr std::uint32_t GPIOHBCTL_RESET     = 0x00007E00;
inline constexpr std::uint32_t GPIOHBCTL_WRITABLE  = 0x3F;        // PORTA..PORTF on the high-performance bus
inline constexpr std::uint32_t DSLPCLKCFG_WRITABLE = 0x1F800072;  // D (SYSDIV override), DSOSCSRC, PIOSCPD

// Legacy clock gating bits (RCGC0-2; SCGC0-2 and DCGC0-2 share the layout).
inline constexpr std::uint32_t RCGC0_WDT0            = 1u << 3;
inline constexpr std::uint32_t RCGC0_HIB             = 1u << 6;
inline constexpr std::uint32_t RCGC0_MAXADC0SPD_MASK = 3u << 8;
inline constexpr std::uint32_t RCGC0_MAXADC1SPD_MASK = 3u << 10;
inline constexpr std::uint32_t RCGC0_ADC0            = 1u << 16;
inline constexpr std::uint32_t RCGC0_ADC1            = 1u << 17;
inline constexpr std::uint32_t RCGC0_PWM0            = 1u << 20;
inline constexpr std::uint32_t RCGC0_CAN0            = 1u << 24;
inline constexpr std::uint32_t RCGC0_CAN1            = 1u << 25;
inline constexpr std::uint32_t RCGC0_WDT1            = 1u << 28;
inline constexpr std::uint32_t RCGC0_WRITABLE = RCGC0_WDT0 | RCGC0_HIB | RCGC0_MAXADC0SPD_MASK | RCGC0_MAXADC1SPD_MASK |
                                                RCGC0_ADC0 | RCGC0_ADC1 | RCGC0_PWM0 | RCGC0_CAN0 | RCGC0_CAN1 |
                                                RCGC0_WDT1;
inline constexpr std::uint32_t RCGC0_RESET = RCGC0_HIB;

inline constexpr std::uint32_t RCGC1_UART0    = 1u << 0;
inline constexpr std::uint32_t RCGC1_UART1    = 1u << 1;
inline constexpr std::uint32_t RCGC1_UART2    = 1u << 2;
inline constexpr std::uint32_t RCGC1_SSI0     = 1u << 4;
inline constexpr std::uint32_t RCGC1_SSI1     = 1u << 5;
inline constexpr std::uint32_t RCGC1_QEI0     = 1u << 8;
inline constexpr std::uint32_t RCGC1_QEI1     = 1u << 9;
inline constexpr std::uint32_t RCGC1_I2C0     = 1u << 12;
inline constexpr std::uint32_t RCGC1_I2C1     = 1u << 14;
inline constexpr std::uint32_t RCGC1_TIMER0   = 1u << 16;  // TIMER1..TIMER3 follow in bits 17-19
inline constexpr std::uint32_t RCGC1_COMP0    = 1u << 24;
inline constexpr std::uint32_t RCGC1_COMP1    = 1u << 25;
inline constexpr std::uint32_t RCGC1_WRITABLE = RCGC1_UART0 | RCGC1_UART1 | RCGC1_UART2 | RCGC1_SSI0 | RCGC1_SSI1 |
                                                RCGC1_QEI0 | RCGC1_QEI1 | RCGC1_I2C0 | RCGC1_I2C1 |
                                                (0xFu * RCGC1_TIMER0) | RCGC1_COMP0 | RCGC1_COMP1;

inline constexpr std::uint32_t RCGC2_UDMA     = 1u << 13;
inline constexpr std::uint32_t RCGC2_USB0     = 1u << 16;
inline constexpr std::uint32_t RCGC2_WRITABLE = 0x3Fu | RCGC2_UDMA | RCGC2_USB0;  // GPIOA..GPIOF in bits 0-5

// The per-peripheral registers: one bank per register kind, one word per peripheral kind in each
// bank, bit n for instance n.
inline constexpr std::uint32_t PP_BANK   = 0x300;  // (RO) peripheral present
inline constexpr std::uint32_t SR_BANK   = 0x500;  // (R/W) software reset
inline constexpr std::uint32_t RCGC_BANK = 0x600;  // (R/W) run-mode clock gating
inline constexpr std::uint32_t SCGC_BANK = 0x700;  // (R/W) sleep-mode clock gating
inline constexpr std::uint32_t DCGC_BANK = 0x800;  // (R/W) deep-sleep clock gating
inline constexpr std::uint32_t PR_BANK   = 0xA00;  // (RO) peripheral ready

// Word of each peripheral kind within a bank.
inline constexpr std::uint32_t SYSCTL_PERIPH_WD     = 0x00;  // watchdog timers
inline constexpr std::uint32_t SYSCTL_PERIPH_TIMER  = 0x04;  // 16/32-bit timers
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIO   = 0x08;  // GPIO ports
inline constexpr std::uint32_t SYSCTL_PERIPH_DMA    = 0x0C;  // micro DMA
inline constexpr std::uint32_t SYSCTL_PERIPH_HIB    = 0x14;  // hibernation module
inline constexpr std::uint32_t SYSCTL_PERIPH_UART   = 0x18;  // UARTs
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI    = 0x1C;  // SSI modules
inline constexpr std::uint32_t SYSCTL_PERIPH_I2C    = 0x20;  // I2C modules
inline constexpr std::uint32_t SYSCTL_PERIPH_USB    = 0x28;  // USB
inline constexpr std::uint32_t SYSCTL_PERIPH_CAN    = 0x34;  // CAN controllers
inline constexpr std::uint32_t SYSCTL_PERIPH_ADC    = 0x38;  // ADC modules
inline constexpr std::uint32_t SYSCTL_PERIPH_ACMP   = 0x3C;  // analog comparators
inline constexpr std::uint32_t SYSCTL_PERIPH_PWM    = 0x40;  // PWM modules
inline constexpr std::uint32_t SYSCTL_PERIPH_QEI    = 0x44;  // quadrature encoders
inline constexpr std::uint32_t SYSCTL_PERIPH_EEPROM = 0x58;  // EEPROM
inline constexpr std::uint32_t SYSCTL_PERIPH_WTIMER = 0x5C;  // 32/64-bit wide timers

inline constexpr std::uint32_t PPWD     = 0x300;  // (RO) peripheral present: watchdog timers
inline constexpr std::uint32_t PPTIMER  = 0x304;  // (RO) peripheral present: 16/32-bit timers
inline constexpr std::uint32_t PPGPIO   = 0x308;  // (RO) peripheral present: GPIO ports
inline constexpr std::uint32_t PPDMA    = 0x30C;  // (RO) peripheral present: micro DMA
inline constexpr std::uint32_t PPHIB    = 0x314;  // (RO) peripheral present: hibernation module
inline constexpr std::uint32_t PPUART   = 0x318;  // (RO) peripheral present: UARTs
inline constexpr std::uint32_t PPSSI    = 0x31C;  // (RO) peripheral present: SSI modules
inline constexpr std::uint32_t PPI2C    = 0x320;  // (RO) peripheral present: I2C modules
inline constexpr std::uint32_t PPUSB    = 0x328;  // (RO) peripheral present: USB
inline constexpr std::uint32_t PPCAN    = 0x334;  // (RO) peripheral present: CAN controllers
inline constexpr std::uint32_t PPADC    = 0x338;  // (RO) peripheral present: ADC modules
inline constexpr std::uint32_t PPACMP   = 0x33C;  // (RO) peripheral present: analog comparators
inline constexpr std::uint32_t PPPWM    = 0x340;  // (RO) peripheral present: PWM modules
inline constexpr std::uint32_t PPQEI    = 0x344;  // (RO) peripheral present: quadrature encoders
inline constexpr std::uint32_t PPEEPROM = 0x358;  // (RO) peripheral present: EEPROM
inline constexpr std::uint32_t PPWTIMER = 0x35C;  // (RO) peripheral present: 32/64-bit wide timers

inline constexpr std::uint32_t SRWD     = 0x500;  // (R/W) software reset: watchdog timers
inline constexpr std::uint32_t SRTIMER  = 0x504;  // (R/W) software reset: 16/32-bit timers
inline constexpr std::uint32_t SRGPIO   = 0x508;  // (R/W) software reset: GPIO ports
inline constexpr std::uint32_t SRDMA    = 0x50C;  // (R/W) software reset: micro DMA
inline constexpr std::uint32_t SRHIB    = 0x514;  // (R/W) software reset: hibernation module
inline constexpr std::uint32_t SRUART   = 0x518;  // (R/W) software reset: UARTs
inline constexpr std::uint32_t SRSSI    = 0x51C;  // (R/W) software reset: SSI modules
inline constexpr std::uint32_t SRI2C    = 0x520;  // (R/W) software reset: I2C modules
inline constexpr std::uint32_t SRUSB    = 0x528;  // (R/W) software reset: USB
inline constexpr std::uint32_t SRCAN    = 0x534;  // (R/W) software reset: CAN controllers
inline constexpr std::uint32_t SRADC    = 0x538;  // (R/W) software reset: ADC modules
inline constexpr std::uint32_t SRACMP   = 0x53C;  // (R/W) software reset: analog comparators
inline constexpr std::uint32_t SRPWM    = 0x540;  // (R/W) software reset: PWM modules
inline constexpr std::uint32_t SRQEI    = 0x544;  // (R/W) software reset: quadrature encoders
inline constexpr std::uint32_t SREEPROM = 0x558;  // (R/W) software reset: EEPROM
inline constexpr std::uint32_t SRWTIMER = 0x55C;  // (R/W) software reset: 32/64-bit wide timers

inline constexpr std::uint32_t RCGCWD     = 0x600;  // (R/W) run-mode clock gating: watchdog timers
inline constexpr std::uint32_t RCGCTIMER  = 0x604;  // (R/W) run-mode clock gating: 16/32-bit timers
inline constexpr std::uint32_t RCGCGPIO   = 0x608;  // (R/W) run-mode clock gating: GPIO ports
inline constexpr std::uint32_t RCGCDMA    = 0x60C;  // (R/W) run-mode clock gating: micro DMA
inline constexpr std::uint32_t RCGCHIB    = 0x614;  // (R/W) run-mode clock gating: hibernation module
inline constexpr std::uint32_t RCGCUART   = 0x618;  // (R/W) run-mode clock gating: UARTs
inline constexpr std::uint32_t RCGCSSI    = 0x61C;  // (R/W) run-mode clock gating: SSI modules
inline constexpr std::uint32_t RCGCI2C    = 0x620;  // (R/W) run-mode clock gating: I2C modules
inline constexpr std::uint32_t RCGCUSB    = 0x628;  // (R/W) run-mode clock gating: USB
inline constexpr std::uint32_t RCGCCAN    = 0x634;  // (R/W) run-mode clock gating: CAN controllers
inline constexpr std::uint32_t RCGCADC    = 0x638;  // (R/W) run-mode clock gating: ADC modules
inline constexpr std::uint32_t RCGCACMP   = 0x63C;  // (R/W) run-mode clock gating: analog comparators
inline constexpr std::uint32_t RCGCPWM    = 0x640;  // (R/W) run-mode clock gating: PWM modules
inline constexpr std::uint32_t RCGCQEI    = 0x644;  // (R/W) run-mode clock gating: quadrature encoders
inline constexpr std::uint32_t RCGCEEPROM = 0x658;  // (R/W) run-mode clock gating: EEPROM
inline constexpr std::uint32_t RCGCWTIMER = 0x65C;  // (R/W) run-mode clock gating: 32/64-bit wide timers

inline constexpr std::uint32_t SCGCWD     = 0x700;  // (R/W) sleep-mode clock gating: watchdog timers
inline constexpr std::uint32_t SCGCTIMER  = 0x704;  // (R/W) sleep-mode clock gating: 16/32-bit timers
inline constexpr std::uint32_t SCGCGPIO   = 0x708;  // (R/W) sleep-mode clock gating: GPIO ports
inline constexpr std::uint32_t SCGCDMA    = 0x70C;  // (R/W) sleep-mode clock gating: micro DMA
inline constexpr std::uint32_t SCGCHIB    = 0x714;  // (R/W) sleep-mode clock gating: hibernation module
inline constexpr std::uint32_t SCGCUART   = 0x718;  // (R/W) sleep-mode clock gating: UARTs
inline constexpr std::uint32_t SCGCSSI    = 0x71C;  // (R/W) sleep-mode clock gating: SSI modules
inline constexpr std::uint32_t SCGCI2C    = 0x720;  // (R/W) sleep-mode clock gating: I2C modules
inline constexpr std::uint32_t SCGCUSB    = 0x728;  // (R/W) sleep-mode clock gating: USB
inline constexpr std::uint32_t SCGCCAN    = 0x734;  // (R/W) sleep-mode clock gating: CAN controllers
inline constexpr std::uint32_t SCGCADC    = 0x738;  // (R/W) sleep-mode clock gating: ADC modules
inline constexpr std::uint32_t SCGCACMP   = 0x73C;  // (R/W) sleep-mode clock gating: analog comparators
inline constexpr std::uint32_t SCGCPWM    = 0x740;  // (R/W) sleep-mode clock gating: PWM modules
inline constexpr std::uint32_t SCGCQEI    = 0x744;  // (R/W) sleep-mode clock gating: quadrature encoders
inline constexpr std::uint32_t SCGCEEPROM = 0x758;  // (R/W) sleep-mode clock gating: EEPROM
inline constexpr std::uint32_t SCGCWTIMER = 0x75C;  // (R/W) sleep-mode clock gating: 32/64-bit wide timers

inline constexpr std::uint32_t DCGCWD     = 0x800;  // (R/W) deep-sleep clock gating: watchdog timers
inline constexpr std::uint32_t DCGCTIMER  = 0x804;  // (R/W) deep-sleep clock gating: 16/32-bit timers
inline constexpr std::uint32_t DCGCGPIO   = 0x808;  // (R/W) deep-sleep clock gating: GPIO ports
inline constexpr std::uint32_t DCGCDMA    = 0x80C;  // (R/W) deep-sleep clock gating: micro DMA
inline constexpr std::uint32_t DCGCHIB    = 0x814;  // (R/W) deep-sleep clock gating: hibernation module
inline constexpr std::uint32_t DCGCUART   = 0x818;  // (R/W) deep-sleep clock gating: UARTs
inline constexpr std::uint32_t DCGCSSI    = 0x81C;  // (R/W) deep-sleep clock gating: SSI modules
inline constexpr std::uint32_t DCGCI2C    = 0x820;  // (R/W) deep-sleep clock gating: I2C modules
inline constexpr std::uint32_t DCGCUSB    = 0x828;  // (R/W) deep-sleep clock gating: USB
inline constexpr std::uint32_t DCGCCAN    = 0x834;  // (R/W) deep-sleep clock gating: CAN controllers
inline constexpr std::uint32_t DCGCADC    = 0x838;  // (R/W) deep-sleep clock gating: ADC modules
inline constexpr std::uint32_t DCGCACMP   = 0x83C;  // (R/W) deep-sleep clock gating: analog comparators
inline constexpr std::uint32_t DCGCPWM    = 0x840;  // (R/W) deep-sleep clock gating: PWM modules
inline constexpr std::uint32_t DCGCQEI    = 0x844;  // (R/W) deep-sleep clock gating: quadrature encoders
inline constexpr std::uint32_t DCGCEEPROM = 0x858;  // (R/W) deep-sleep clock gating: EEPROM
inline constexpr std::uint32_t DCGCWTIMER = 0x85C;  // (R/W) deep-sleep clock gating: 32/64-bit wide timers

inline constexpr std::uint32_t PRWD     = 0xA00;  // (RO) peripheral ready: watchdog timers
inline constexpr std::uint32_t PRTIMER  = 0xA04;  // (RO) peripheral ready: 16/32-bit timers
inline constexpr std::uint32_t PRGPIO   = 0xA08;  // (RO) peripheral ready: GPIO ports
inline constexpr std::uint32_t PRDMA    = 0xA0C;  // (RO) peripheral ready: micro DMA
inline constexpr std::uint32_t PRHIB    = 0xA14;  // (RO) peripheral ready: hibernation module
inline constexpr std::uint32_t PRUART   = 0xA18;  // (RO) peripheral ready: UARTs
inline constexpr std::uint32_t PRSSI    = 0xA1C;  // (RO) peripheral ready: SSI modules
inline constexpr std::uint32_t PRI2C    = 0xA20;  // (RO) peripheral ready: I2C modules
inline constexpr std::uint32_t PRUSB    = 0xA28;  // (RO) peripheral ready: USB
inline constexpr std::uint32_t PRCAN    = 0xA34;  // (RO) peripheral ready: CAN controllers
inline constexpr std::uint32_t PRADC    = 0xA38;  // (RO) peripheral ready: ADC modules
inline constexpr std::uint32_t PRACMP   = 0xA3C;  // (RO) peripheral ready: analog comparators
inline constexpr std::uint32_t PRPWM    = 0xA40;  // (RO) peripheral ready: PWM modules
inline constexpr std::uint32_t PRQEI    = 0xA44;  // (RO) peripheral ready: quadrature encoders
inline constexpr std::uint32_t PREEPROM = 0xA58;  // (RO) peripheral ready: EEPROM
inline constexpr std::uint32_t PRWTIMER = 0xA5C;  // (RO) peripheral ready: 32/64-bit wide timers

// Bit n of the per-peripheral registers is instance n (GPIO: port A = 0).
inline constexpr std::uint32_t GPIO_PORT_BIT(unsigned port) { return 1u << port; }
inline constexpr std::uint32_t RCGC2_GPIOA = GPIO_PORT_BIT(0);
inline constexpr std::uint32_t RCGC2_GPIOF = GPIO_PORT_BIT(5);
inline constexpr std::uint32_t RCGCGPIO_R5 = GPIO_PORT_BIT(5);

inline constexpr std::uint32_t RCGCUART_R0 = 1u << 0;
inline constexpr std::uint32_t RCGCI2C_R3  = 1u << 3;
inline constexpr std::uint32_t PRUART_R0   = 1u << 0;
inline constexpr std::uint32_t PRI2C_R3    = 1u << 3;

inline constexpr std::uint32_t RCGCDMA_R0    = 1u << 0;
inline constexpr std::uint32_t RCGCEEPROM_R0 = 1u << 0;
inline constexpr std::uint32_t PRDMA_R0      = 1u << 0;
inline constexpr std::uint32_t PREEPROM_R0   = 1u << 0;

// The flash memory's non-volatile registers in System Control's page: the protection of each
// 2 KB block (FMPREn read enables, FMPPEn program enables: bit n of register m covers block
// 32 m + n), the boot configuration and the user registers. A write can only clear bits; the
// flash controller's FMC.COMT makes the change last past a reset.
inline constexpr std::uint32_t FMPRE             = 0x130;  // (R/W) FMPRE0 at its legacy address
inline constexpr std::uint32_t FMPPE             = 0x134;  // (R/W) FMPPE0 at its legacy address
inline constexpr std::uint32_t BOOTCFG           = 0x1D0;  // (R/W) boot configuration
inline constexpr std::uint32_t USER_REG0         = 0x1E0;  // (R/W) user registers 0..3, 4 bytes apart
inline constexpr std::uint32_t FMPRE0            = 0x200;  // (R/W) read enables 0..3, 4 bytes apart
inline constexpr std::uint32_t FMPPE0            = 0x400;  // (R/W) program enables 0..3, 4 bytes apart
inline constexpr unsigned FLASH_PROTECTION_WORDS = 4;      // 32 blocks of 2 KB each
inline constexpr unsigned FLASH_USER_REGS        = 4;

inline constexpr std::uint32_t BOOTCFG_KEY   = 1u << 4;     // 1: FMC's key is 0xA442; 0: 0x71D5
inline constexpr std::uint32_t BOOTCFG_NW    = 1u << 31;    // not written: never committed
inline constexpr std::uint32_t BOOTCFG_RESET = 0xFFFFFFFE;  // as the chip ships (DBG0 clear)
inline constexpr std::uint32_t USER_REG_NW   = 1u << 31;
