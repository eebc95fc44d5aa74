# Toolchain for Linux on another CPU with Debian's cross compilers, run
# under qemu-user: tools/build/cross.sh ARCH configures with it.
#   -DFISHTANK_CROSS_ARCH=aarch64|armhf|i686|s390x
#   -DFISHTANK_SYSROOT=DIR   Debian's packages of that architecture, unpacked
# The compiler brings its own C library; the other libraries come from the
# sysroot, where qemu also finds the C library the programs run with.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FISHTANK_CROSS_ARCH FISHTANK_SYSROOT)
if(FISHTANK_CROSS_ARCH STREQUAL "aarch64")
  set(prefix aarch64-linux-gnu)
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(qemu qemu-aarch64)
  set(FISHTANK_DEB_ARCH arm64)
elseif(FISHTANK_CROSS_ARCH STREQUAL "armhf")
  set(prefix arm-linux-gnueabihf)
  set(CMAKE_SYSTEM_PROCESSOR armv7l)
  set(qemu qemu-arm)
  set(FISHTANK_DEB_ARCH armhf)
elseif(FISHTANK_CROSS_ARCH STREQUAL "i686")
  set(prefix i686-linux-gnu)
  set(CMAKE_SYSTEM_PROCESSOR i686)
  set(qemu qemu-i386)
  set(FISHTANK_DEB_ARCH i386)
elseif(FISHTANK_CROSS_ARCH STREQUAL "s390x")
  set(prefix s390x-linux-gnu)
  set(CMAKE_SYSTEM_PROCESSOR s390x)
  set(qemu qemu-s390x)
  set(FISHTANK_DEB_ARCH s390x)
else()
  message(FATAL_ERROR "FISHTANK_CROSS_ARCH is '${FISHTANK_CROSS_ARCH}': aarch64, armhf, i686 or s390x")
endif()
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
