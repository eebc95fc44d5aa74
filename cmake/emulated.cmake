# Programs of the build as the build and the tests start them. In a cross
# build with an emulator (cmake/debian-cross.cmake: qemu-user) they run
# through CMAKE_CROSSCOMPILING_EMULATOR, each by a one-line script
# emulated/NAME in the build directory, which starts like the program
# itself: the tests, and help2man for the manual page, need nothing else.

if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
  set(FISHTANK_EMULATED TRUE)
  set(emulator_words "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND emulator_words "'${word}' ")
  endforeach()
  # The emulator alone, for the test scripts (FISHTANK_EMULATOR).
  set(FISHTANK_EMULATOR ${CMAKE_BINARY_DIR}/emulated/emulator)
  file(GENERATE OUTPUT ${FISHTANK_EMULATOR} CONTENT "#!/bin/sh\nexec ${emulator_words}\"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
  set(FISHTANK_EMULATED FALSE)
  set(FISHTANK_EMULATOR "")
endif()

# Sets `out` to what starts program `target`: its file, or its script.
function(fishtank_runnable out target)
  if(FISHTANK_EMULATED)
    set(script ${CMAKE_BINARY_DIR}/emulated/${target})
    file(GENERATE OUTPUT ${script} CONTENT "#!/bin/sh\nexec ${emulator_words}'$<TARGET_FILE:${target}>' \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(${out} ${script} PARENT_SCOPE)
  else()
    set(${out} $<TARGET_FILE:${target}> PARENT_SCOPE)
  endif()
endfunction()
