# Writes OUTPUT, the manual page of fishtank VERSION, with help2man from
# SECTIONS (a program): the options that its --help lists and the sections
# that it writes, with DOCDIR where the licence is installed; then those of
# INCLUDE. The date is that of
# SOURCE_DATE_EPOCH when it is set (reproducible builds), else today, written
# as an ISO date, which every man formatter reads.
string(TIMESTAMP date "%Y-%m-%d" UTC)
string(TIMESTAMP epoch "%s" UTC)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
# The generated sections first: help2man keeps the order of the sections it
# does not know.
execute_process(COMMAND ${SECTIONS} ${OUTPUT}.sections ${DOCDIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${SECTIONS} failed")
endif()
file(READ ${OUTPUT}.sections generated)
file(READ ${INCLUDE} written)
file(WRITE ${OUTPUT}.h2m "${generated}\n${written}")
file(REMOVE ${OUTPUT}.sections)
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=6 --manual=Games "--version-string=fishtank ${VERSION}"
          --include=${OUTPUT}.h2m --output=${OUTPUT}.new ${SECTIONS}
  RESULT_VARIABLE failed)
file(REMOVE ${OUTPUT}.h2m)
if(failed)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "help2man failed on ${SECTIONS}")
endif()
file(READ ${OUTPUT}.new page)
string(REGEX REPLACE "\n\\.TH ([^ ]+) \"6\" \"[^\"]*\"" "\n.TH \\1 \"6\" \"${date}\"" page "${page}")
# help2man's name for the section is the singular.
string(REPLACE "\n.SH AUTHOR\n" "\n.SH AUTHORS\n" page "${page}")
file(WRITE ${OUTPUT} "${page}")
file(REMOVE ${OUTPUT}.new)
