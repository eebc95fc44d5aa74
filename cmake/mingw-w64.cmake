# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, for std::thread), statically linked: the program needs no
# DLL beside it. Programs the build runs (the art compiler) run under Wine.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake ...   (tools/build/windows.sh)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FISHTANK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FISHTANK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FISHTANK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${FISHTANK_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${FISHTANK_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Static libraries only (zlib).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_program(FISHTANK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(FISHTANK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FISHTANK_WINE})
endif()
