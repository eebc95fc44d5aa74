# The rooms of the tree: each folder is one static library that links only
# the rooms it uses, and may include only what they reach. An include of any
# other room is refused by the build, naming both libraries
# (cmake/check_room_includes.cmake).
#
#   fishtank_intro_room(NAME [USES ROOM...] [SOURCES FILE...])
#
# builds fishtank_NAME from NAME/ for the intro (app, gfx, assets, scene,
# text), which links the virtual PC but speaks only to platform/pc.h.
#
#   fishtank_host_room(NAME [ENTRY FILE] [USES ROOM...] [BUILDS KIND...] [IF VARIABLE])
#
# builds fishtank_host_NAME from every .cpp in host/NAME/ but ENTRY (the main
# of a program built from the room). A host room reaches the intro and the
# virtual PC whole. BUILDS names the kinds of build that have the room
# (native, web, windows; all when not given), IF a variable that must be
# true: elsewhere the room is left out, and the rooms that use it may still
# include it behind the build's own definition (the window, without SDL), but
# do not link it. Building for Windows, a file of host/NAME/win32/ takes the
# place of the file of the same name in host/NAME/ (the ones that speak to
# the system).
#
# USES names only the rooms a room stands on directly; what they reach, the
# room reaches too.

# A room is named by its folder: "scene", "host/files".
function(fishtank_room_library out room)
  string(REPLACE "/" "_" library fishtank_${room})
  set(${out} ${library} PARENT_SCOPE)
endfunction()

# fishtank_room(ROOM [ENTRY FILE] [USES ROOM...] [REACHES ROOM...] [ONLY HEADER...] [SOURCES FILE...])
# The library of ROOM (its folder's path) with its include check. REACHES:
# rooms it may include without linking them; ONLY: single headers of rooms it
# links but does not reach.
function(fishtank_room room)
  cmake_parse_arguments(ROOM "" "ENTRY" "USES;REACHES;ONLY;SOURCES" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${room})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(WIN32)
    file(GLOB platform_sources CONFIGURE_DEPENDS ${dir}/win32/*.cpp)
    foreach(source ${platform_sources})
      get_filename_component(file_name ${source} NAME)
      list(REMOVE_ITEM sources ${dir}/${file_name})
      list(APPEND sources ${source})
    endforeach()
  endif()
  set(entry "")
  if(ROOM_ENTRY)
    set(entry ${dir}/${ROOM_ENTRY})
    list(REMOVE_ITEM sources ${entry})
  endif()

  # What the room may include: itself and everything the rooms it uses reach.
  set(reach ${room} ${ROOM_REACHES})
  set(libraries "")
  foreach(used ${ROOM_USES})
    get_property(defined GLOBAL PROPERTY FISHTANK_ROOM_DEFINED_${used})
    if(NOT defined)
      message(FATAL_ERROR "${room} uses ${used}, which is not defined before it")
    endif()
    get_property(below GLOBAL PROPERTY FISHTANK_ROOM_REACH_${used})
    list(APPEND reach ${below})
    get_property(left_out GLOBAL PROPERTY FISHTANK_ROOM_LEFT_OUT_${used})
    if(NOT left_out)
      fishtank_room_library(library ${used})
      list(APPEND libraries ${library})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY FISHTANK_ROOM_DEFINED_${room} TRUE)
  set_property(GLOBAL PROPERTY FISHTANK_ROOM_REACH_${room} ${reach})

  fishtank_room_library(library ${room})
  string(MAKE_C_IDENTIFIER ${room} stamp_name)
  # The room's rule, in a file of its own that the check reads (and the
  # test of the check, tests/cmake/).
  set(rule ${PROJECT_BINARY_DIR}/rooms/${stamp_name}.cmake)
  file(CONFIGURE OUTPUT ${rule} CONTENT "set(ROOM ${room})\nset(REACH ${reach})\nset(ONLY ${ROOM_ONLY})\n")
  set(stamp ${PROJECT_BINARY_DIR}/rooms/${stamp_name}.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULE=${rule} "-DFILES=${sources};${headers};${entry}"
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_room_includes.cmake
    DEPENDS ${sources} ${headers} ${entry} ${rule} ${PROJECT_SOURCE_DIR}/cmake/check_room_includes.cmake
    COMMENT "Checking the includes of ${room}"
    VERBATIM)
  add_custom_target(${library}_includes DEPENDS ${stamp})

  add_library(${library} STATIC ${sources} ${headers} ${ROOM_SOURCES})
  target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${library} PUBLIC ${libraries})
  add_dependencies(${library} ${library}_includes)
endfunction()

set(FISHTANK_INTRO_ROOMS "")
function(fishtank_intro_room name)
  cmake_parse_arguments(ROOM "" "" "USES;SOURCES" ${ARGN})
  fishtank_room(${name} USES ${ROOM_USES} SOURCES ${ROOM_SOURCES} ONLY platform/pc.h)
  target_link_libraries(fishtank_${name} PUBLIC fishtank_platform)
  set(FISHTANK_INTRO_ROOMS ${FISHTANK_INTRO_ROOMS} ${name} PARENT_SCOPE)
endfunction()

function(fishtank_host_room name)
  cmake_parse_arguments(ROOM "" "ENTRY;IF" "USES;BUILDS" ${ARGN})
  set(room host/${name})
  set(uses "")
  foreach(used ${ROOM_USES})
    list(APPEND uses host/${used})
  endforeach()
  set(built TRUE)
  if(ROOM_BUILDS AND NOT FISHTANK_BUILD_KIND IN_LIST ROOM_BUILDS)
    set(built FALSE)
  endif()
  if(ROOM_IF AND NOT ${ROOM_IF})
    set(built FALSE)
  endif()
  if(NOT built)
    set_property(GLOBAL PROPERTY FISHTANK_ROOM_DEFINED_${room} TRUE)
    set_property(GLOBAL PROPERTY FISHTANK_ROOM_LEFT_OUT_${room} TRUE)
    set_property(GLOBAL PROPERTY FISHTANK_ROOM_REACH_${room} ${room})
    set_property(GLOBAL APPEND PROPERTY FISHTANK_ROOMS_LEFT_OUT ${room})
    return()
  endif()
  set(entry "")
  if(ROOM_ENTRY)
    set(entry ENTRY ${ROOM_ENTRY})
  endif()
  fishtank_room(${room} ${entry} USES ${uses} REACHES ${FISHTANK_INTRO_ROOMS} platform)
  target_link_libraries(fishtank_host_${name} PUBLIC fishtank_intro)
endfunction()
