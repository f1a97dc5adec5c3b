# Cross build of the Linux program for 64-bit ARM Debian, in a Debian system with the arm64
# architecture added: Debian's cross compiler, the arm64 libraries in their multiarch folders, and
# the build machine's own Qt tools (moc, rcc) for the arm64 Qt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(QT_HOST_PATH /usr)
# Qt's host tools are found through the build machine's (amd64) CMake packages.
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
