# Writes OUTPUT, a header defining FISHTANK_REVISION: the git revision of
# SOURCE_DIR (with "-modified" when tracked files differ from it), or "" when
# SOURCE_DIR is not the top of a git checkout (a source archive, say, even one
# unpacked inside another repository). The file is rewritten only when the
# revision changes, so an unchanged tree rebuilds nothing.
set(revision "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(revision AND changes)
      string(APPEND revision "-modified")
    endif()
  endif()
endif()
file(WRITE ${OUTPUT}.new "#define FISHTANK_REVISION \"${revision}\"\n")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.new)
