# The host's rooms: each folder of host/ is one static library that links
# only the rooms below it. An include of a room that is not below is refused
# by the build, naming both libraries (cmake/check_room_includes.cmake).
#
#   fishtank_host_room(NAME [ENTRY FILE] [USES ROOM...] [LEFT_OUT ROOM...])
#
# builds fishtank_host_NAME from every .cpp in host/NAME/ but ENTRY (the
# main of a program built from the room), linked to the rooms it USES.
# LEFT_OUT names rooms it uses where they are built but that this build
# leaves out (the window, without SDL): its includes of them stand behind
# the build's own definition, and are not refused. Building for Windows, a
# file of host/NAME/win32/ takes the place of the file of the same name in
# host/NAME/ (the ones that speak to the system).
function(fishtank_host_room name)
  cmake_parse_arguments(ROOM "" "ENTRY" "USES;LEFT_OUT" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/host/${name})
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

  # What the room may include: itself and everything below the rooms it uses.
  set(reach ${name})
  set(libraries fishtank_intro)
  foreach(used ${ROOM_USES})
    get_property(below GLOBAL PROPERTY FISHTANK_ROOM_REACH_${used})
    if(NOT below)
      message(FATAL_ERROR "host/${name} uses host/${used}, which is not defined before it")
    endif()
    list(APPEND reach ${below})
    list(APPEND libraries fishtank_host_${used})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY FISHTANK_ROOM_REACH_${name} ${reach})
  set(allowed ${reach} ${ROOM_LEFT_OUT})

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/room_${name}.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOM=${name} "-DREACH=${allowed}" "-DFILES=${sources};${headers};${entry}"
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_room_includes.cmake
    DEPENDS ${sources} ${headers} ${entry} ${PROJECT_SOURCE_DIR}/cmake/check_room_includes.cmake
    COMMENT "Checking the includes of host/${name}"
    VERBATIM)
  add_custom_target(fishtank_host_${name}_includes DEPENDS ${stamp})

  add_library(fishtank_host_${name} STATIC ${sources} ${headers})
  target_link_libraries(fishtank_host_${name} PUBLIC ${libraries})
  add_dependencies(fishtank_host_${name} fishtank_host_${name}_includes)
endfunction()
