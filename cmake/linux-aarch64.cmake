# Cross build of the portable core and its unit tests for 64-bit ARM Linux, run under qemu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KESTAVO_CROSS_TRIPLE aarch64-linux-gnu)
set(KESTAVO_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
