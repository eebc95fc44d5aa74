# The Windows program, cross-built by tools/build/windows.sh: the rooms of
# CMakeLists.txt with the files of their win32/ folders, zlib for the PNG
# files' deflate, GDI for the window, and no SDL.
# The wide command line (CommandLineToArgvW) and the settings file's folder
# (SHGetKnownFolderPath).
target_link_libraries(fishtank_host_process PRIVATE shell32 ole32)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
target_link_libraries(fishtank_host_files PRIVATE ZLIB::ZLIB bcrypt)
target_link_libraries(fishtank_host_headless PRIVATE psapi)
# The window: GDI, and the system's timer at 1 ms where it has no
# high-resolution waitable timer.
target_link_libraries(fishtank_host_win32 PRIVATE gdi32 winmm advapi32 shell32 ole32 uuid)

# The icon, drawn under Wine by the build's own icon tool, the version and the
# copyright, in the resources both programs carry (dist/windows/fishtank.rc.in).
enable_language(RC)
add_executable(fishtank_icon tools/generate/icon.cpp)
target_link_libraries(fishtank_icon PRIVATE fishtank_host_files)
set(FISHTANK_ICO ${CMAKE_CURRENT_BINARY_DIR}/fishtank.ico)
add_custom_command(OUTPUT ${FISHTANK_ICO} COMMAND fishtank_icon ico ${FISHTANK_ICO} DEPENDS fishtank_icon VERBATIM)
add_custom_target(fishtank_ico DEPENDS ${FISHTANK_ICO})
string(REPLACE "." "," FISHTANK_VERSION_NUMBERS "${PROJECT_VERSION},0")
set(FISHTANK_RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/fishtank.rc)
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/fishtank.rc.in ${FISHTANK_RESOURCES} @ONLY)
set_source_files_properties(${FISHTANK_RESOURCES} PROPERTIES OBJECT_DEPENDS
                            "${FISHTANK_ICO};${PROJECT_SOURCE_DIR}/dist/windows/fishtank.manifest")

# The read-me of the zip and the installer, with Windows' line ends, the
# version, and the licence's whole text at its end.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE FISHTANK_LICENSE_TEXT)
string(STRIP "${FISHTANK_LICENSE_TEXT}" FISHTANK_LICENSE_TEXT)
file(READ ${PROJECT_SOURCE_DIR}/dist/windows/README.txt readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${readme}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dist/windows/README.txt
                                                            ${PROJECT_SOURCE_DIR}/LICENSE)

# Both programs are for the GUI subsystem, so that Explorer, the Start menu
# and Windows open no console window for them; started from a console, they
# write to it (host/process/standard_streams.cpp).
add_executable(fishtank WIN32 host/cli/main.cpp ${FISHTANK_RESOURCES})
add_dependencies(fishtank fishtank_ico)
target_link_libraries(fishtank PRIVATE fishtank_host_cli)
# The screensaver: the same program under the name Windows finds
# screensavers by.
add_executable(fishtank_saver WIN32 host/cli/main.cpp ${FISHTANK_RESOURCES})
add_dependencies(fishtank_saver fishtank_ico)
target_link_libraries(fishtank_saver PRIVATE fishtank_host_cli)
set_target_properties(fishtank_saver PROPERTIES OUTPUT_NAME fishtank SUFFIX .scr)

# For the tests: a window that stands in for Screen Saver Settings' preview.
add_executable(preview_host tests/windows/preview_host.cpp)
# And one that makes a whole file's temporary file, to see it hidden.
add_executable(temporary_file tests/windows/temporary_file.cpp)
target_link_libraries(temporary_file PRIVATE fishtank_host_files)
# And a stand-in ffmpeg.exe that writes the frames it is given as they came.
add_executable(stand_in_ffmpeg tests/windows/stand_in_ffmpeg.cpp)
target_link_libraries(stand_in_ffmpeg PRIVATE shell32)
