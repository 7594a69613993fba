/* The image of a .COM program: code, constants and data from offset 100h of
   its one segment, the zeroed data after them (not in the file), then the
   stack, which must fit below the segment's end. */
ENTRY(_start)

SECTIONS {
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __stack_floor = __bss_end + 4096;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "nothing may need a static constructor: no start-up code runs them")
ASSERT(__stack_floor <= 0xFFFE, "the program, its data and 4 KB of stack must fit one 64 KB segment")
