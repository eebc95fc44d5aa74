# Installing and packaging: the program, its manual page, the desktop entry,
# icon and AppStream metainfo, and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

# No field is given a value the project does not have: the home page and the
# screenshot's address are left out of the metadata until they are set.
# (Build directories configured earlier cached values on a placeholder
# domain; those are dropped.)
foreach(setting FISHTANK_APP_ID FISHTANK_HOMEPAGE FISHTANK_SCREENSHOT_URL FISHTANK_MAINTAINER)
  if("${${setting}}" MATCHES "(^|[.])example([./>]|$)")
    unset(${setting} CACHE)
  endif()
endforeach()
set(FISHTANK_APP_ID "intro.fishtank.fishtank" CACHE STRING
    "Reverse-DNS name of the desktop entry and the AppStream component")
set(FISHTANK_HOMEPAGE "" CACHE STRING "The project's home page, or empty for none")
set(FISHTANK_SCREENSHOT_URL "" CACHE STRING
    "Where software centres fetch the screenshot (docs/images/aquarium.png), or empty for none")
# The package's maintainer is whoever builds it, as Debian's tools take them:
# DEBFULLNAME and DEBEMAIL (or EMAIL), else the name and address git commits
# with, else the user at this machine.
set(name "$ENV{DEBFULLNAME}")
set(email "$ENV{DEBEMAIL}")
if(NOT email)
  set(email "$ENV{EMAIL}")
endif()
find_program(GIT git)
if(GIT AND NOT name)
  execute_process(COMMAND ${GIT} -C ${CMAKE_CURRENT_SOURCE_DIR} config user.name OUTPUT_VARIABLE name
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(GIT AND NOT email)
  execute_process(COMMAND ${GIT} -C ${CMAKE_CURRENT_SOURCE_DIR} config user.email OUTPUT_VARIABLE email
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT name)
  set(name "$ENV{USER}")
endif()
if(NOT email)
  cmake_host_system_information(RESULT machine QUERY FQDN)
  set(email "$ENV{USER}@${machine}")
endif()
set(FISHTANK_MAINTAINER "${name} <${email}>" CACHE STRING "Maintainer of the Debian package: NAME <ADDRESS>")
option(FISHTANK_MANPAGE "Generate the manual page with help2man" ON)

# Directories are made rwxr-xr-x whatever the installing user's umask, as
# the files are.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

set(DIST ${CMAKE_CURRENT_SOURCE_DIR}/dist)
set(DIST_OUT ${CMAKE_CURRENT_BINARY_DIR}/dist)

install(TARGETS fishtank RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page: the options, the keys, the exit codes and the copyright
# come from the tables and the licence --help and --version are written from,
# so the page cannot fall behind the program; the rest from dist/fishtank.h2m.
if(FISHTANK_MANPAGE)
  find_program(HELP2MAN help2man)
  if(NOT HELP2MAN)
    message(FATAL_ERROR "help2man not found: install it (tools/build/setup.sh does), or configure with -DFISHTANK_MANPAGE=OFF")
  endif()
  add_executable(fishtank_manual_sections tools/generate/manual_sections.cpp)
  target_link_libraries(fishtank_manual_sections PRIVATE fishtank_host_options)
  fishtank_runnable(sections fishtank_manual_sections)
  add_custom_command(
    OUTPUT ${DIST_OUT}/fishtank.6
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DVERSION=${PROJECT_VERSION}
            -DSECTIONS=${sections} -DDOCDIR=${CMAKE_INSTALL_FULL_DOCDIR}
            -DINCLUDE=${DIST}/fishtank.h2m -DOUTPUT=${DIST_OUT}/fishtank.6
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/manpage.cmake
    DEPENDS fishtank_manual_sections ${DIST}/fishtank.h2m ${CMAKE_CURRENT_SOURCE_DIR}/cmake/manpage.cmake
    COMMENT "Writing the manual page"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${DIST_OUT}/fishtank.6)
  install(FILES ${DIST_OUT}/fishtank.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# The icon: the goldfish from the compiled art sheet, in the hicolor theme.
add_executable(fishtank_icon tools/generate/icon.cpp)
target_link_libraries(fishtank_icon PRIVATE fishtank_host_files)
set(FISHTANK_ICON_SIZES 32 48 64 128 256)
set(icons "")
foreach(size ${FISHTANK_ICON_SIZES})
  set(icon ${DIST_OUT}/icons/${size}x${size}/fishtank.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_OUT}/icons/${size}x${size}
    COMMAND fishtank_icon ${size} ${icon}
    DEPENDS fishtank_icon
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${icons})

# The entry names the program by its installed path: /usr/games, where the
# package puts it, is not on every PATH (root's has none).
configure_file(${DIST}/fishtank.desktop.in ${DIST_OUT}/${FISHTANK_APP_ID}.desktop @ONLY)
install(FILES ${DIST_OUT}/${FISHTANK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo's optional elements, each a line or nothing; the release is
# this version, dated by the build (SOURCE_DATE_EPOCH when it is set).
string(TIMESTAMP FISHTANK_RELEASE_DATE "%Y-%m-%d" UTC)
set(FISHTANK_METAINFO_URL "")
if(FISHTANK_HOMEPAGE)
  set(FISHTANK_METAINFO_URL "\n  <url type=\"homepage\">${FISHTANK_HOMEPAGE}</url>")
endif()
set(FISHTANK_METAINFO_SCREENSHOTS "")
if(FISHTANK_SCREENSHOT_URL)
  string(CONCAT FISHTANK_METAINFO_SCREENSHOTS "\n  <screenshots>\n    <screenshot type=\"default\">\n"
                "      <caption>The aquarium: goldfish, jellyfish and a crab below the bulletin board's banner</caption>\n"
                "      <image type=\"source\" width=\"640\" height=\"480\">${FISHTANK_SCREENSHOT_URL}</image>\n"
                "    </screenshot>\n  </screenshots>")
endif()
configure_file(${DIST}/fishtank.metainfo.xml.in ${DIST_OUT}/${FISHTANK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${DIST_OUT}/${FISHTANK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's copyright file, in its machine-readable form, from LICENSE: the
# holders of its copyright line, and its text as the licence's, each line
# indented by one space and an empty line written as " .".
string(REGEX REPLACE "^Copyright \\(c\\) " "" FISHTANK_COPYRIGHT_HOLDERS "${FISHTANK_COPYRIGHT}")
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "${FISHTANK_COPYRIGHT}\n\n" at)
string(LENGTH "${FISHTANK_COPYRIGHT}\n\n" skip)
math(EXPR at "${at} + ${skip}")
string(SUBSTRING "${licence}" ${at} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " FISHTANK_LICENSE_TEXT " ${licence}")
configure_file(${DIST}/copyright.in ${DIST_OUT}/copyright @ONLY)
install(FILES ${DIST_OUT}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# As an xscreensaver hack: a link where xscreensaver looks for its hacks
# (Debian's /usr/libexec/xscreensaver), and the settings it shows for it.
file(RELATIVE_PATH hack_link ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver ${CMAKE_INSTALL_FULL_BINDIR}/fishtank)
file(MAKE_DIRECTORY ${DIST_OUT}/xscreensaver)
file(CREATE_LINK ${hack_link} ${DIST_OUT}/xscreensaver/fishtank SYMBOLIC)
install(FILES ${DIST_OUT}/xscreensaver/fishtank DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(FILES ${DIST}/fishtank.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# xscreensaver's list of hacks is its own settings alone (the app-defaults
# file that names every hack of its own packages), so no package can add
# itself there; the settings' description and the manual say how. The
# screensavers that list hacks by desktop entries (MATE's) find it as they
# find xscreensaver's own.
set(hack_path ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver/fishtank)
configure_file(${DIST}/fishtank-screensaver.desktop.in ${DIST_OUT}/screensavers/fishtank.desktop @ONLY)
install(FILES ${DIST_OUT}/screensavers/fishtank.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)

# The installed tree and its files, checked by the tools their readers use.
if(FISHTANK_TESTS)
  enable_testing()
  set(installed ${CMAKE_CURRENT_BINARY_DIR}/installed-tree)
  foreach(check tree manpage desktop appstream xscreensaver)
    add_test(NAME Install.${check}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/dist/installed.sh ${check} ${CMAKE_CURRENT_BINARY_DIR} ${installed}
                     ${CMAKE_CURRENT_SOURCE_DIR}/tests/dist)
    set_tests_properties(Install.${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS dist
                         ENVIRONMENT "FISHTANK_EMULATOR=${FISHTANK_EMULATOR};XDG_CONFIG_HOME=${FISHTANK_TEST_CONFIG_HOME}")
    if(check STREQUAL tree)
      set_tests_properties(Install.${check} PROPERTIES FIXTURES_SETUP installed)
    else()
      set_tests_properties(Install.${check} PROPERTIES FIXTURES_REQUIRED installed)
    endif()
  endforeach()
  if(FISHTANK_WINDOW)
    add_test(NAME Install.xscreensaverRunsTheHack
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/dist/xscreensaver_daemon.sh ${installed})
    set_tests_properties(Install.xscreensaverRunsTheHack PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                         FIXTURES_REQUIRED installed LABELS dist ENVIRONMENT "FISHTANK_EMULATOR=${FISHTANK_EMULATOR};XDG_CONFIG_HOME=${FISHTANK_TEST_CONFIG_HOME}")
  endif()
endif()

# --- the Debian package: cpack -G DEB in the build directory ------------------
set(CPACK_PACKAGE_NAME fishtank)
set(CPACK_PACKAGE_VENDOR "the fishtank developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "aquarium intro of a dial-up bulletin board, on a virtual VGA PC")
set(CPACK_PACKAGE_DESCRIPTION
    "fishtank is the aquarium advertisement intro of a dial-up bulletin board, a\n"
    "demo for MS-DOS and a VGA card, rebuilt over a small deterministic virtual PC\n"
    "of its own, exact to the scan line. It runs in a window in real time, or\n"
    "without one to capture its frames as PNG files or record them as a video.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "${FISHTANK_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(FISHTANK_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FISHTANK_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(FISHTANK_DEB_ARCH)
  # A cross build (cmake/debian-cross.cmake) packages for its own CPU. There
  # dpkg-shlibdeps finds none of the libraries by itself: tools/build/cross.sh
  # runs it with Debian's packages of that CPU and passes what it says.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FISHTANK_DEB_ARCH})
  set(FISHTANK_DEB_DEPENDS "" CACHE STRING "The package's Depends in a cross build")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${FISHTANK_DEB_DEPENDS}")
endif()
# The manual page and the Debian changelog, compressed as Debian wants them.
configure_file(${DIST}/deb-staging.cmake.in ${DIST_OUT}/deb-staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${DIST_OUT}/deb-staging.cmake)
include(CPack)
