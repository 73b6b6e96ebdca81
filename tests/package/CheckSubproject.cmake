# SPDX-License-Identifier: MIT
# Script run by CTest: a parent project that adds this one as a subdirectory installs
# nothing of it unless it asks for it with CORVALEN_INSTALL.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/RunChecked.cmake")

file(REMOVE_RECURSE "${WORK}")
run("${CMAKE_COMMAND}" -S "${PARENT_SOURCE}" -B "${WORK}/build" "-DCORVALEN_SOURCE=${SOURCE}")
# Nor does it build the Qt widget unless it asks for it with CORVALEN_BUILD_WIDGETS.
file(READ "${WORK}/build/CMakeCache.txt" cache)
if(NOT cache MATCHES "CORVALEN_BUILD_WIDGETS:BOOL=OFF" OR EXISTS "${WORK}/build/corvalen/corvalen/widgets")
  message(FATAL_ERROR "a parent project builds the Qt widget without asking for it")
endif()
run("${CMAKE_COMMAND}" --install "${WORK}/build" --prefix "${WORK}/stage")
file(GLOB_RECURSE installed RELATIVE "${WORK}/stage" "${WORK}/stage/*")
if(NOT installed STREQUAL "share/parent/CMakeLists.txt")
  message(FATAL_ERROR "the parent's install holds more than its own file: ${installed}")
endif()
