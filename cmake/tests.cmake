# The tests follow the rooms: the tests of a room are the *_test.cpp files
# of its folder, tests/ROOM/ for the intro's rooms, the virtual PC and dist,
# tests/host/ROOM/ for the host's. Each room's tests are one program,
# fishtank_ROOM_tests, whose tests carry the room's name as their label:
#
#   ctest --test-dir build -L window      the window room's tests only
#
# A room the build leaves out (the window, without SDL) leaves out its
# tests; a folder that is no room's, or a test outside the rooms' folders,
# stops the configuration. Included by CMakeLists.txt after the rooms.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

set(FISHTANK_TESTS_DIR ${PROJECT_SOURCE_DIR}/tests)
file(GLOB stray RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${FISHTANK_TESTS_DIR}/*_test.cpp
     ${FISHTANK_TESTS_DIR}/host/*_test.cpp)
if(stray)
  message(FATAL_ERROR "tests outside the folder of their room (tests/ROOM/ or tests/host/ROOM/): ${stray}")
endif()

# fishtank_room_tests(ROOM FOLDER): the program of the tests in FOLDER,
# labelled ROOM.
function(fishtank_room_tests room folder)
  file(GLOB sources CONFIGURE_DEPENDS ${FISHTANK_TESTS_DIR}/${folder}/*_test.cpp)
  set(target fishtank_${room}_tests)
  add_executable(${target} ${sources} ${FISHTANK_TESTS_DIR}/no_user_settings.cpp)
  target_include_directories(${target} PRIVATE ${FISHTANK_TESTS_DIR})
  target_link_libraries(${target} PRIVATE fishtank_host_cli fishtank_host_live fishtank_host_web PNG::PNG GTest::gtest
                                          GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    FISHTANK_BINARY="${FISHTANK_RUN}"
    FISHTANK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    FISHTANK_ICON_DIR="${PROJECT_BINARY_DIR}/dist/icons"
    FISHTANK_MANUAL="${PROJECT_BINARY_DIR}/dist/fishtank.6"
    FISHTANK_TEST_CONFIG_HOME="${FISHTANK_TEST_CONFIG_HOME}")
  if(FISHTANK_EMULATED)
    # The few tests that an emulator cannot pass skip there, saying why.
    target_compile_definitions(${target} PRIVATE FISHTANK_EMULATED=1)
  endif()
  add_dependencies(${target} fishtank artc icons)
  if(FISHTANK_MANPAGE)
    add_dependencies(${target} manpage)
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS ${room})
endfunction()

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${FISHTANK_TESTS_DIR} CONFIGURE_DEPENDS ${FISHTANK_TESTS_DIR}/*
     ${FISHTANK_TESTS_DIR}/host/*)
foreach(folder ${folders})
  file(GLOB sources ${FISHTANK_TESTS_DIR}/${folder}/*_test.cpp)
  if(NOT sources)
    continue()
  endif()
  get_filename_component(room ${folder} NAME)
  if(folder MATCHES "^host/")
    get_property(left_out GLOBAL PROPERTY FISHTANK_ROOM_LEFT_OUT_${folder})
    if(TARGET fishtank_host_${room})
      fishtank_room_tests(${room} ${folder})
    elseif(NOT left_out)
      message(FATAL_ERROR "tests/${folder}/ holds tests of host/${room}, which is no room of the host")
    endif()
  elseif(room IN_LIST FISHTANK_INTRO_ROOMS OR room MATCHES "^(platform|dist)$")
    fishtank_room_tests(${room} ${folder})
  else()
    message(FATAL_ERROR "tests/${folder}/ holds tests of ${room}, which is no room")
  endif()
endforeach()

# Whom the window asks to keep the display on, told by a stand-in for the
# desktop's screen-saver service on a session bus of its own.
if(TARGET fishtank_host_window)
  add_test(NAME HostWindow.ScreenBlanking COMMAND sh ${FISHTANK_TESTS_DIR}/host/window/screen_blanking.sh
                                                  ${FISHTANK_RUN})
  set_tests_properties(HostWindow.ScreenBlanking PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS window)
  # The window on a headless Wayland compositor, beside X11.
  add_test(NAME HostWindow.OnWayland COMMAND sh ${FISHTANK_TESTS_DIR}/host/window/wayland.sh $<TARGET_FILE:fishtank>)
  set_tests_properties(HostWindow.OnWayland PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS window
                       ENVIRONMENT "FISHTANK_EMULATED=$<BOOL:${FISHTANK_EMULATED}>")
endif()

# The rooms' include rule as this build applies it (cmake/rooms.cmake).
add_test(NAME Rooms.PlantedIncludesAreRefused COMMAND sh ${FISHTANK_TESTS_DIR}/cmake/room_includes.sh ${PROJECT_BINARY_DIR})
set_tests_properties(Rooms.PlantedIncludesAreRefused PROPERTIES LABELS cmake)

# A system's limit on shared memory, preloaded into fishtank alone by the
# window's tests.
if(TARGET fishtank_window_tests)
  add_library(fishtank_test_shm_limit MODULE ${FISHTANK_TESTS_DIR}/host/window/shm_limit.cpp)
  target_link_libraries(fishtank_test_shm_limit PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(fishtank_window_tests fishtank_test_shm_limit)
  target_compile_definitions(fishtank_window_tests PRIVATE FISHTANK_SHM_LIMIT="$<TARGET_FILE:fishtank_test_shm_limit>")
  # The client messages that fishtank sends, named in a file, by the same way.
  add_library(fishtank_test_sent_messages MODULE ${FISHTANK_TESTS_DIR}/host/window/sent_messages.cpp)
  target_link_libraries(fishtank_test_sent_messages PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(fishtank_window_tests fishtank_test_sent_messages)
  target_compile_definitions(fishtank_window_tests
                             PRIVATE FISHTANK_SENT_MESSAGES="$<TARGET_FILE:fishtank_test_sent_messages>")
endif()

# The browser page and the Windows program are compared with this
# machine's program: a cross build (cmake/emulated.cmake) leaves them out.
if(NOT FISHTANK_EMULATED)
  # The browser page in headless Chromium and Firefox, once tools/build/web.sh
  # has built it; skipped before. Alone, so that its pacing is measured on a
  # quiet machine.
  add_test(NAME WebPage.InBrowsers COMMAND ${FISHTANK_TESTS_DIR}/web/web_test.sh)
  set_tests_properties(WebPage.InBrowsers PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE LABELS "web;browser"
                       ENVIRONMENT "FISHTANK_BINARY=$<TARGET_FILE:fishtank>;XDG_CONFIG_HOME=${FISHTANK_TEST_CONFIG_HOME}")
  # The Windows program under Wine, once tools/build/windows.sh has built it;
  # skipped before.
  add_test(NAME HostWin32.UnderWine COMMAND ${FISHTANK_TESTS_DIR}/windows/windows_test.sh)
  set_tests_properties(HostWin32.UnderWine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 LABELS win32
                       ENVIRONMENT "FISHTANK_BINARY=$<TARGET_FILE:fishtank>;XDG_CONFIG_HOME=${FISHTANK_TEST_CONFIG_HOME}")
endif()

# After the tests, ctest says why each skipped test was skipped.
file(WRITE ${PROJECT_BINARY_DIR}/CTestCustom.cmake
     "set(CTEST_CUSTOM_POST_TEST [[\"${CMAKE_COMMAND}\" \"-DDIR=${PROJECT_BINARY_DIR}/Testing/Temporary\" -P \"${PROJECT_SOURCE_DIR}/cmake/skip_reasons.cmake\"]])\n")
