# The Linux program, its tests, benchmarks and packages: what the native
# build adds to the rooms of CMakeLists.txt.
find_package(PNG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(fishtank_host_files PRIVATE PkgConfig::LIBDEFLATE)
if(FISHTANK_WINDOW)
  find_package(SDL2 REQUIRED)
  find_package(X11 REQUIRED)
  # Wayland's client library, for the compositor's shared memory buffers.
  pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
  target_link_libraries(fishtank_host_window PUBLIC SDL2::SDL2 X11::X11 X11::Xext PkgConfig::WAYLAND_CLIENT)
  target_compile_definitions(fishtank_host_cli PUBLIC FISHTANK_HAVE_WINDOW=1)
  # What the least such window costs here, for tools/measure/window_cpu.sh.
  add_executable(window_floor EXCLUDE_FROM_ALL tools/measure/window_floor.cpp)
  target_link_libraries(window_floor PRIVATE fishtank_host_window)
endif()
# Development tool for looking at the artwork enlarged: make art_preview.
add_executable(art_preview EXCLUDE_FROM_ALL tools/art/art_preview.cpp)
target_link_libraries(art_preview PRIVATE fishtank_host_files)

# What encoding a capture's frames alone costs here (docs/performance.md).
add_executable(capture_floor EXCLUDE_FROM_ALL tools/measure/capture_floor.cpp)
target_link_libraries(capture_floor PRIVATE fishtank_host_files fishtank_intro fishtank_platform)

add_executable(fishtank host/cli/main.cpp)
target_link_libraries(fishtank PRIVATE fishtank_host_cli)
# What starts it, through the emulator in a cross build.
include(cmake/emulated.cmake)
fishtank_runnable(FISHTANK_RUN fishtank)
# Where the tests look for the settings file, which does not exist: no test
# reads the settings of whoever runs it (tests/no_user_settings.cpp sets it
# for the test programs, ENVIRONMENT for the scripts).
set(FISHTANK_TEST_CONFIG_HOME ${CMAKE_CURRENT_BINARY_DIR}/tests-read-no-settings)
include(cmake/packaging.cmake)

if(FISHTANK_TESTS)
  include(cmake/tests.cmake)
endif()

if(FISHTANK_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB BENCH_SRCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  if(BENCH_SRCS)
    add_executable(fishtank_bench ${BENCH_SRCS})
    target_link_libraries(fishtank_bench PRIVATE fishtank_host_cli benchmark::benchmark benchmark::benchmark_main)
  endif()
endif()

if(FISHTANK_FUZZ)
  file(GLOB FUZZ_SRCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(f ${FUZZ_SRCS})
    get_filename_component(n ${f} NAME_WE)
    add_executable(${n} ${f})
    target_compile_options(${n} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${n} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${n} PRIVATE fishtank_host_cli)
  endforeach()
endif()
