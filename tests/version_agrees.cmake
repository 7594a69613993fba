# Every place outside CMakeLists.txt that names the version or its date
# agrees with project(... VERSION) and TALMERK_RELEASE_DATE there:
#   cmake -DSOURCE=DIR -DVERSION=X.Y.Z -DDATE=YYYY-MM-DD -DMETAINFO=FILE -P version_agrees.cmake
set(failures)
macro(expect what got wanted)
  if(NOT "${got}" STREQUAL "${wanted}")
    list(APPEND failures "${what}: '${got}', expected '${wanted}'")
  endif()
endmacro()
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" _ "${VERSION}")
set(short "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")

# CHANGELOG.md: its newest release first, and every release also in the
# AppStream file, with the same dates in the same order.
file(STRINGS ${SOURCE}/CHANGELOG.md headings REGEX "^## ")
list(GET headings 0 newest)
expect("CHANGELOG.md, newest heading" "${newest}" "## ${VERSION} (${DATE})")
set(changelog_releases)
foreach(heading ${headings})
  string(REGEX REPLACE "^## ([0-9.]+) \\(([0-9-]+)\\)$" "\\1 \\2" release "${heading}")
  list(APPEND changelog_releases "${release}")
endforeach()
file(STRINGS ${METAINFO} lines REGEX "<release ")
set(metainfo_releases)
foreach(line ${lines})
  string(REGEX REPLACE ".*version=\"([^\"]*)\" date=\"([^\"]*)\".*" "\\1 \\2" release "${line}")
  list(APPEND metainfo_releases "${release}")
endforeach()
expect("the AppStream releases" "${metainfo_releases}" "${changelog_releases}")

# The Debian changelog: its newest entry, and that entry's date.
file(STRINGS ${SOURCE}/packaging/changelog entry REGEX "^talmerk \\(" LIMIT_COUNT 1)
string(REGEX MATCH "^talmerk \\([^)]*\\)" entry "${entry}")
expect("packaging/changelog, newest entry" "${entry}" "talmerk (${VERSION})")
file(STRINGS ${SOURCE}/packaging/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${DATE}")
set(year ${CMAKE_MATCH_1})
set(day ${CMAKE_MATCH_3})
math(EXPR month_index "${CMAKE_MATCH_2} - 1")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET months ${month_index} month)
string(REGEX MATCH "[0-9][0-9] [A-Z][a-z][a-z] [0-9]+" trailer_date "${trailer}")
expect("packaging/changelog, newest date" "${trailer_date}" "${day} ${month} ${year}")

# The man pages' footer.
foreach(page talmerk talmerk-replay)
  file(STRINGS ${SOURCE}/doc/${page}.1 header REGEX "^\\.TH " LIMIT_COUNT 1)
  string(REGEX MATCH "\"talmerk [0-9.]+\"" footer "${header}")
  expect("doc/${page}.1, version" "${footer}" "\"talmerk ${short}\"")
endforeach()

# The README's file names and commands.
file(READ ${SOURCE}/README.md readme)
string(REGEX MATCHALL "talmerk[-_][0-9]+\\.[0-9]+\\.[0-9]+" named "${readme}")
foreach(name ${named})
  string(REGEX REPLACE "^talmerk[-_]" "" number "${name}")
  expect("README.md, ${name}" "${number}" "${VERSION}")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The version or its date disagrees with CMakeLists.txt:\n  ${text}")
endif()
