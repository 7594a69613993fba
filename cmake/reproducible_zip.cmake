# talmerk_zip(TARGET ZIP FOLDER NAMES...): a target that zips the files
# NAMES of FOLDER, flat, in sorted order, without the owner and the extra
# times. With SOURCE_DATE_EPOCH set when configuring (as make-release does)
# every entry is dated then, in UTC, so two builds of one commit give the
# same bytes.
function(talmerk_zip target zip folder)
  find_program(ZIP zip REQUIRED)
  set(names ${ARGN})
  list(SORT names)
  set(paths ${names})
  list(TRANSFORM paths PREPEND ${folder}/)
  set(dating)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(dating COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} ${paths})
  endif()
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    ${dating}
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -q -X ${zip} ${names}
    WORKING_DIRECTORY ${folder}
    DEPENDS ${paths})
  add_custom_target(${target} ALL DEPENDS ${zip})
endfunction()
