# Cross build of the portable core and its unit tests for 32-bit x86 Linux, run under qemu.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTAVO_CROSS_TRIPLE i686-linux-gnu)
set(KESTAVO_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
