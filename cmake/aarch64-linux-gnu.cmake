# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for arm64 Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu). The arm64 Qt Core and GoogleTest come from a folder
# of unpacked Debian packages (scripts/arm64-sysroot), given as
# -DPYRO_ARM64_SYSROOT=<folder>; the C and C++ libraries are the cross
# compiler's own. Qt's code generators (moc) are the build machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT PYRO_ARM64_SYSROOT)
  message(FATAL_ERROR "Set PYRO_ARM64_SYSROOT to the folder scripts/arm64-sysroot fills")
endif()
# Passed on to the test compilations CMake makes while it configures.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PYRO_ARM64_SYSROOT)

set(CMAKE_FIND_ROOT_PATH ${PYRO_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt Core's own libraries (ICU, GLib, ...) are found by the linker here.
set(arch_libs ${PYRO_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu ${PYRO_ARM64_SYSROOT}/lib/aarch64-linux-gnu)
list(TRANSFORM arch_libs PREPEND "-Wl,-rpath-link,")
string(JOIN " " rpath_link ${arch_libs})
set(CMAKE_EXE_LINKER_FLAGS_INIT "${rpath_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${rpath_link}")

# The host's Qt for its tools.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Test programs run under user-mode emulation (qemu-user-static), loading the
# arm64 libraries from the same folder.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L ${PYRO_ARM64_SYSROOT})
