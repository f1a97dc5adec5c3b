# Cross build of the portable core and its unit tests for 32-bit x86 Linux with Debian's cross
# compiler. The tests are linked statically, so qemu's user mode runs them on this machine with no
# library of the target and no root; ctest calls qemu itself, never through binfmt_misc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
find_program(KESTAVO_QEMU_USER qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTAVO_QEMU_USER})
