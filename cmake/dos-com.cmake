# Cross-building for DOS: real-mode .COM programs from Debian's clang-14,
# 16-bit code for the 386 (-m16, with the 32-bit C++ headers of
# lib32stdc++-12-dev and libc6-dev-i386), with no C or C++ library, no
# exceptions and no RTTI, optimised for size across files and linked by lld
# into one image that DOS loads at offset 100h (platform/dos/com.ld).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(TALMERK_DOS ON)

set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_OBJCOPY llvm-objcopy-14)
# The compiler is checked by compiling only: nothing links without the
# project's start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-pic -fno-stack-protector -fno-threadsafe-statics -mregparm=3 -mstack-alignment=4 -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -fuse-ld=lld -Wl,--gc-sections")
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "")
