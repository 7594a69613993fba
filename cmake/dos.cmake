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
configure_file(doc/README-dos.txt ${CMAKE_BINARY_DIR}/zip/README.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/zip/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zip/TALMERK.COM
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/TALMERK.COM ${CMAKE_BINARY_DIR}/zip/TALMERK.COM
  DEPENDS talmerk-dos)
talmerk_zip(dos_zip ${CMAKE_BINARY_DIR}/talmerk-${PROJECT_VERSION}-dos.zip ${CMAKE_BINARY_DIR}/zip
            TALMERK.COM README.TXT LICENSE.TXT)
