# Toolchain for Linux on another CPU with Debian's cross compilers, run
# under qemu-user: tools/build/cross.sh ARCH configures with it.
#   -DFISHTANK_CROSS_ARCH=aarch64|armhf|i686|s390x
#   -DFISHTANK_SYSROOT=DIR   Debian's packages of that architecture, unpacked
# The compiler brings its own C library; the other libraries come from the
# sysroot, where qemu also finds the C library the programs run with.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FISHTANK_CROSS_ARCH FISHTANK_SYSROOT)
# Each CPU: the compiler's prefix, CMAKE_SYSTEM_PROCESSOR, qemu's program
# and Debian's name of the architecture.
set(cpu_aarch64 aarch64-linux-gnu aarch64 qemu-aarch64 arm64)
set(cpu_armhf arm-linux-gnueabihf armv7l qemu-arm armhf)
set(cpu_i686 i686-linux-gnu i686 qemu-i386 i386)
set(cpu_s390x s390x-linux-gnu s390x qemu-s390x s390x)
if(NOT FISHTANK_CROSS_ARCH OR NOT DEFINED cpu_${FISHTANK_CROSS_ARCH})
  message(FATAL_ERROR "FISHTANK_CROSS_ARCH is '${FISHTANK_CROSS_ARCH}': aarch64, armhf, i686 or s390x")
endif()
list(GET cpu_${FISHTANK_CROSS_ARCH} 0 prefix)
list(GET cpu_${FISHTANK_CROSS_ARCH} 1 CMAKE_SYSTEM_PROCESSOR)
list(GET cpu_${FISHTANK_CROSS_ARCH} 2 qemu)
list(GET cpu_${FISHTANK_CROSS_ARCH} 3 FISHTANK_DEB_ARCH)
if(NOT IS_DIRECTORY "${FISHTANK_SYSROOT}/usr")
  message(FATAL_ERROR "FISHTANK_SYSROOT '${FISHTANK_SYSROOT}' holds no unpacked packages (tools/build/cross.sh makes it)")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${prefix}-gcc)
set(CMAKE_CXX_COMPILER ${prefix}-g++)
# Debian's directory of the architecture's libraries: i686 keeps them in i386.
execute_process(COMMAND ${prefix}-gcc -print-multiarch OUTPUT_VARIABLE CMAKE_LIBRARY_ARCHITECTURE
                OUTPUT_STRIP_TRAILING_WHITESPACE)

set(CMAKE_FIND_ROOT_PATH ${FISHTANK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's headers of the architecture (SDL's configuration), which the
# native compiler finds by itself.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${FISHTANK_SYSROOT}/usr/include/${CMAKE_LIBRARY_ARCHITECTURE})
# The libraries that the sysroot's libraries need in turn, for the linker:
# the linker does not look for a library's own RUNPATH (PulseAudio's, which
# SDL links) in the sysroot.
set(libdirs ${FISHTANK_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${FISHTANK_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}
            ${FISHTANK_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pulseaudio)
list(JOIN libdirs ":" libdirs)
# On every link line, whatever linker flags the build is given.
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,-rpath-link,${libdirs}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${FISHTANK_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:${FISHTANK_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${FISHTANK_SYSROOT})

# Programs of the build (the art compiler, the icons, the manual page) and
# the tests run through qemu, which looks up the dynamic loader and the
# libraries in the sysroot first.
# By its full name: some tests run the program with a PATH of their own.
find_program(FISHTANK_QEMU ${qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FISHTANK_QEMU} -L ${FISHTANK_SYSROOT})
