# TALMERK.COM, the viewer with the DOS backend, and the programs that test
# and time it in DOSBox; and the DOS download.
add_compile_definitions(TALMERK_DOS)
add_subdirectory(platform/shared)
add_subdirectory(platform/dos)
add_subdirectory(viewer)

talmerk_dos_program(talmerk-dos TALMERK programs/talmerk_dos.cpp)
target_link_libraries(talmerk-dos PRIVATE talmerk_viewer)
add_subdirectory(tests/dos)
talmerk_dos_program(dos-bench BENCH bench/dos_bench.cpp)
target_link_libraries(dos-bench PRIVATE talmerk_viewer)

# The download: the program, a short README.TXT and the licence, in the
# PC's character set with DOS line ends.
find_program(ZIP zip REQUIRED)
set(_zip ${CMAKE_BINARY_DIR}/talmerk-${PROJECT_VERSION}-dos.zip)
configure_file(doc/README-dos.txt ${CMAKE_BINARY_DIR}/zip/README.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/zip/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_zip}
  COMMAND ${ZIP} -q -X -j ${_zip} ${CMAKE_BINARY_DIR}/TALMERK.COM ${CMAKE_BINARY_DIR}/zip/README.TXT
          ${CMAKE_BINARY_DIR}/zip/LICENSE.TXT
  DEPENDS talmerk-dos ${CMAKE_BINARY_DIR}/zip/README.TXT ${CMAKE_BINARY_DIR}/zip/LICENSE.TXT)
add_custom_target(dos_zip ALL DEPENDS ${_zip})
