# What the cross builds of the portable core and its unit tests share; the including toolchain file
# sets CMAKE_SYSTEM_PROCESSOR, KESTAVO_CROSS_TRIPLE (Debian's cross compiler) and KESTAVO_QEMU (qemu's
# user mode for that CPU). The tests are linked statically, so qemu runs them on this machine with no
# library of the target and no root; ctest calls qemu itself, never through binfmt_misc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KESTAVO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KESTAVO_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTAVO_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
find_program(KESTAVO_QEMU_USER ${KESTAVO_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTAVO_QEMU_USER})
