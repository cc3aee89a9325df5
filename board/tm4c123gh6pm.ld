/* TM4C123GH6PM memory map: the vector table at flash address 0, the initialised data at the start
   of SRAM with its image in flash, then the driver library's RAM vector table where an image has
   one, then the zero-initialised data. No heap: it starts and ends at the end of that data.
   FLASH_BASE, FLASH_SIZE, SRAM_BASE and SRAM_SIZE come from board/regs/memory_map.h, which the
   build passes to the linker. */
MEMORY
{
    FLASH (rx)  : ORIGIN = FLASH_BASE, LENGTH = FLASH_SIZE
    SRAM  (rwx) : ORIGIN = SRAM_BASE, LENGTH = SRAM_SIZE
}

ENTRY(ResetISR)

SECTIONS
{
    .intvecs ORIGIN(FLASH) : { KEEP(*(.intvecs)) } > FLASH
    .text   : { *(.text .text.*) } > FLASH
    .rodata : { *(.rodata .rodata.*) } > FLASH

    .data : ALIGN(4)
    {
        __data_start__ = .;
        *(.data .data.*)
        . = ALIGN(4);
        __data_end__ = .;
    } > SRAM AT > FLASH
    __data_load__ = LOADADDR(.data);

    /* A relocated vector table must sit on a 1,024-byte boundary. Reset neither copies nor clears it.
       Its image follows the data's in flash: AT> would pad that address to the same boundary. */
    .vtable 0x20000800 : AT(LOADADDR(.data) + SIZEOF(.data)) ALIGN(1024) { KEEP(*(vtable)) } > SRAM

    .bss : ALIGN(4)
    {
        . = SIZEOF(.vtable) > 0 ? ADDR(.vtable) + 1024 : .;  /* a vtable keeps its whole kilobyte */
        __bss_start__ = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end__ = .;
    } > SRAM AT > SRAM  /* nothing of it in flash */

    end = __bss_end__;
    __heap_start__ = __bss_end__;
    __heap_end__ = __bss_end__;
}
