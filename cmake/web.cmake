# The browser page: the viewer, the file services over what the page holds
# and the canvas backend, nothing else, as small as it goes: every byte is
# sent to each new visitor.

# Debian's Emscripten has no link-time-optimised system libraries, so only
# the program's own code is; memory.copy and memory.fill stand in for the C
# library's loops.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
add_compile_options(-flto -mbulk-memory)
string(REPLACE "-Os" "-Oz" CMAKE_CXX_FLAGS_MINSIZEREL "${CMAKE_CXX_FLAGS_MINSIZEREL}")
add_subdirectory(platform/shared)
add_subdirectory(platform/web)
add_subdirectory(viewer)

# talmerk.js and talmerk.wasm, for web/index.html: the page's scripts first
# (for a page served by talmerk --serve, then the page's own), then the
# least runtime, a function the page calls with the wasm's bytes once it has
# them. The page's events call into the viewer, which never waits.
add_executable(talmerk-web programs/web_main.cpp)
set_target_properties(talmerk-web PROPERTIES OUTPUT_NAME talmerk SUFFIX .js
                      LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/talmerk-serve.js;${PROJECT_SOURCE_DIR}/web/talmerk-page.js")
target_link_libraries(talmerk-web PRIVATE talmerk_viewer talmerk_web)
target_link_options(talmerk-web PRIVATE -sENVIRONMENT=web -sMINIMAL_RUNTIME=1 -sMODULARIZE=1
                    -sEXPORT_NAME=StartTalmerk -sINITIAL_MEMORY=4194304 -sTOTAL_STACK=65536 -flto
                    "SHELL:--extern-pre-js ${PROJECT_SOURCE_DIR}/web/talmerk-serve.js"
                    "SHELL:--extern-pre-js ${PROJECT_SOURCE_DIR}/web/talmerk-page.js")
