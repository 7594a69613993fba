# The desktop programs: talmerk with its window (SDL2 on Linux, Win32 on
# Windows) and, on Linux, talmerk-replay, the menu entry and the package;
# the tests, benchmarks and fuzz targets that go with them.

# The package is in Debian's section games, whose programs go to games/, as
# its menu entry is in the category Game.
set(CMAKE_INSTALL_BINDIR games CACHE PATH "User executables (games)")
include(GNUInstallDirs)
if(WIN32)
  # The wide-character Windows calls, and no min and max macros.
  add_compile_definitions(UNICODE _UNICODE NOMINMAX)
else()
  find_package(PkgConfig REQUIRED)
endif()
option(TALMERK_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TALMERK_FUZZ)
  add_compile_options(-fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
endif()
# The pictures' compression; in talmerk.exe itself, which needs no DLL.
set(ZLIB_USE_STATIC_LIBS ${WIN32})
find_package(ZLIB REQUIRED)

add_subdirectory(platform/shared)
if(WIN32)
  add_subdirectory(platform/win32)
else()
  add_subdirectory(platform/posix)
  add_subdirectory(platform/sdl)
endif()
add_subdirectory(platform/window)
add_subdirectory(platform/offscreen)
add_subdirectory(viewer)
add_subdirectory(app)

# The programs: each links the viewer with one display backend and the file
# services, listed after the viewer (a static library's calls are found only
# in those after it).
if(WIN32)
  # WIN32: a program with a window, no console.
  add_executable(talmerk WIN32 programs/talmerk_windows.cpp)
  target_link_libraries(talmerk PRIVATE talmerk_viewer talmerk_win32 talmerk_win32_files talmerk_start_folder)
  # Stripped: the download is the program; no link time in its header, so
  # that two builds of one commit agree.
  target_link_options(talmerk PRIVATE -s -Wl,--no-insert-timestamp)
else()
  # With --serve in the browsers of phones too.
  add_executable(talmerk programs/talmerk.cpp programs/serve_mode.cpp)
  target_link_libraries(talmerk PRIVATE talmerk_viewer talmerk_sdl talmerk_serve talmerk_qr talmerk_posix_files
                        talmerk_posix_host talmerk_start_folder)

  add_executable(talmerk-replay programs/replay.cpp)
  target_compile_definitions(talmerk-replay PRIVATE TALMERK_VERSION="${PROJECT_VERSION}")
  target_link_libraries(talmerk-replay PRIVATE talmerk_offscreen_run talmerk_viewer talmerk_offscreen talmerk_posix_files
                        talmerk_posix_host talmerk_window talmerk_posix_picture_file talmerk_command_line
                        talmerk_key_tokens)

  add_subdirectory(desktop)
  add_executable(make-demo tools/make_demo.cpp)
endif()
install(TARGETS talmerk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

add_subdirectory(bench)

if(WIN32)
  # The download: the program, a short README.txt and the licence, with
  # Windows line ends.
  configure_file(doc/README-windows.txt ${CMAKE_BINARY_DIR}/zip/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${CMAKE_BINARY_DIR}/zip/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zip/talmerk.exe
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:talmerk> ${CMAKE_BINARY_DIR}/zip/talmerk.exe
    DEPENDS talmerk)
  talmerk_zip(windows_zip ${CMAKE_BINARY_DIR}/talmerk-${PROJECT_VERSION}-windows-x64.zip ${CMAKE_BINARY_DIR}/zip
              talmerk.exe README.txt LICENSE.txt)
else()
  add_subdirectory(packaging)
  # The fuzzer's files in memory are tested with the rest; its targets are
  # built with TALMERK_FUZZ.
  add_subdirectory(fuzz)
endif()

# The tests only when asked for (-DBUILD_TESTING=ON, as scripts/run-tests
# does): they need more packages than the program.
option(BUILD_TESTING "Build the tests" OFF)
include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests)
endif()
