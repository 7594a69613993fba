# The browser page that --serve hands out, built into the program: every
# file of TALMERK_PAGE_DIR (a folder made by scripts/build-web) but the two
# that only a page opened from a folder or the demo button loads. The bytes
# are taken in by the assembler at build time, so a page built again is in
# the next build. Without the folder the program serves a page that says so.
set(TALMERK_PAGE_DIR ${PROJECT_SOURCE_DIR}/build/web-site CACHE PATH "The browser build that --serve serves")
set(_page_files)
if(EXISTS ${TALMERK_PAGE_DIR}/index.html)
  file(GLOB _page_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${TALMERK_PAGE_DIR}/*)
  list(FILTER _page_files EXCLUDE REGEX "/talmerk-(demo|wasm)\\.js$")
else()
  message(STATUS "No browser page in ${TALMERK_PAGE_DIR}: --serve says how to build one")
endif()

set(_page_asm "")
set(_page_table "")
set(_page_names "")
set(_page_index 0)
foreach(_file IN LISTS _page_files)
  get_filename_component(_name ${_file} NAME)
  string(APPEND _page_asm
    "    \".balign 16\\n .globl talmerk_page_${_page_index}, talmerk_page_${_page_index}_end\\n talmerk_page_${_page_index}:\\n .incbin \\\"${_file}\\\"\\n talmerk_page_${_page_index}_end:\\n\"\n")
  string(APPEND _page_names "extern const unsigned char talmerk_page_${_page_index}[], talmerk_page_${_page_index}_end[];\n")
  string(APPEND _page_table
    "    {\"${_name}\", talmerk_page_${_page_index}, talmerk_page_${_page_index}_end},\n")
  math(EXPR _page_index "${_page_index} + 1")
endforeach()
set_property(GLOBAL PROPERTY TALMERK_PAGE_BUILT_IN ${_page_index})
set(TALMERK_PAGE_ASM "${_page_asm}")
set(TALMERK_PAGE_TABLE "${_page_table}")
set(TALMERK_PAGE_NAMES "${_page_names}")
set(TALMERK_PAGE_FILES_CPP ${CMAKE_CURRENT_BINARY_DIR}/generated/page_files.cpp)
configure_file(${PROJECT_SOURCE_DIR}/platform/posix/page_files.cpp.in ${TALMERK_PAGE_FILES_CPP} @ONLY)
# Without link-time optimisation, which would drop the assembler's names.
set_source_files_properties(${TALMERK_PAGE_FILES_CPP} PROPERTIES OBJECT_DEPENDS "${_page_files}" COMPILE_OPTIONS -fno-lto)
