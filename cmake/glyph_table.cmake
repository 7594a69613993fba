# Turns platform/shared/cp437-8x14.txt (one line per character code: the code in hex,
# a blank, then 14 bytes as 28 hex digits, top pixel row first) into a C++
# array at configure time.
set(_glyph_source ${PROJECT_SOURCE_DIR}/platform/shared/cp437-8x14.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_glyph_source})

file(STRINGS ${_glyph_source} _glyph_lines)
list(LENGTH _glyph_lines _glyph_count)
if(NOT _glyph_count EQUAL 256)
  message(FATAL_ERROR "${_glyph_source}: expected 256 glyphs, found ${_glyph_count}")
endif()

set(TALMERK_GLYPH_ROWS "")
foreach(_line IN LISTS _glyph_lines)
  string(SUBSTRING "${_line}" 3 28 _hex)
  string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1," _bytes "${_hex}")
  string(SUBSTRING "${_line}" 0 2 _code)
  string(APPEND TALMERK_GLYPH_ROWS "    {${_bytes}},  // ${_code}\n")
endforeach()

set(TALMERK_GLYPH_TABLE_CPP ${CMAKE_CURRENT_BINARY_DIR}/generated/glyph_table.cpp)
configure_file(${PROJECT_SOURCE_DIR}/platform/shared/glyph_table.cpp.in
               ${TALMERK_GLYPH_TABLE_CPP} @ONLY)
