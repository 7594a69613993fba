// The start of a .COM program. DOS loads its image at offset 100h of one
// segment that CS, DS, ES and SS all name, with SP at the top of the memory
// it got, up to the segment's end (not every DOS lowers SP when it gave
// less). The code is 16-bit code for the 386 that uses 32-bit registers and
// addresses: the upper half of ESP must be 0.
//
// First, in code that any 8086 runs, the check for a 386: on an older
// processor the program says it needs one and ends with exit code 9.
//
// Before main: the stack moved into the memory given, the check that this
// holds the program and its stack, its zeroed data, the direction flag
// cleared, GS on the EGA planes and FS on the BIOS data (dos.h), and two
// DOS handlers of the program's own:
// Ctrl-C is ignored, and a disk error fails the call that met it, so that
// DOS neither ends the program (leaving the graphics screen on) nor asks
// "Abort, Retry, Fail?" over the picture. DOS gives both handlers back when
// the program ends, with main's result as its exit code.
#include <cstddef>

asm(R"(
  .section .text.start, "ax", @progbits
  .globl _start
_start:
  cld
  # The 8086 and 80186 keep bits 12 to 15 of the flags set, the 80286 in
  # real mode keeps 12 to 14 clear; only from the 386 on do both stick.
  pushfw
  popw %ax
  movw %ax, %cx
  andw $0x0FFF, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je 3f
  movw %cx, %ax
  orw $0x7000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  pushw %cx
  popfw
  testw $0x7000, %ax
  jnz a_386_or_later
3:
  movw $no_386, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4C09, %ax
  int $0x21

a_386_or_later:
  movzwl %sp, %esp
  movw 2, %ax  # the PSP's word 2: the segment past the memory DOS gave
  movw %cs, %bx
  subw %bx, %ax
  cmpw $0x1000, %ax
  jae 1f
  shlw $4, %ax  # less than 64 KB: the stack goes no higher
  subw $2, %ax
  movzwl %ax, %eax
  cmpl %eax, %esp
  jbe 1f
  movl %eax, %esp
1:
  cmpl $__stack_floor, %esp
  jae 2f
  movw $no_memory, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4C08, %ax
  int $0x21
2:
  movl $__bss_start, %edi
  movl $__bss_end, %ecx
  subl %edi, %ecx
  xorb %al, %al
  rep stosb %al, %es:(%edi)
  movw $0xA000, %ax
  movw %ax, %gs
  xorw %ax, %ax
  movw %ax, %fs
  movw $ignore_ctrl_c, %dx
  movw $0x2523, %ax
  int $0x21
  movw $fail_on_disk_error, %dx
  movw $0x2524, %ax
  int $0x21
  calll main
  movb $0x4C, %ah
  int $0x21

ignore_ctrl_c:
  iret
fail_on_disk_error:
  movb $3, %al
  iret
no_memory:
  .ascii "Not enough memory.\r\n$"
no_386:
  .ascii "TALMERK needs a 386 or later processor.\r\n$"
)");

// What the compiler calls for copies and fills: the string instructions,
// which the start-up code left running forwards. Written in assembly, so
// that no compiler turns them back into calls of themselves.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
  void* start = to;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return start;
}

void* memmove(void* to, const void* from, std::size_t count) {
  if (to <= from || static_cast<const char*>(from) + count <= to) return memcpy(to, from, count);
  // Overlapping with the source first: backwards, from the last byte.
  void* last = static_cast<char*>(to) + count - 1;
  const void* lastFrom = static_cast<const char*>(from) + count - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld" : "+D"(last), "+S"(lastFrom), "+c"(count) : : "memory");
  return to;
}

void* memset(void* to, int value, std::size_t count) {
  void* start = to;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return start;
}

std::size_t strlen(const char* text) {
  const char* end = text;
  std::size_t limit = static_cast<std::size_t>(-1);
  asm volatile("repne scasb %%es:(%%edi), %%al" : "+D"(end), "+c"(limit) : "a"(0) : "memory");
  return static_cast<std::size_t>(end - text) - 1;
}

}
