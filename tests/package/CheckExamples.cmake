# SPDX-License-Identifier: MIT
# Script run by CTest: the two consumer examples, copied as a user copies them, built
# against a staged install exactly as their files say, and run; and the README quotes each
# of their files whole, so that copying the README's text works too.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/RunChecked.cmake")

set(expected "accepted: 1\nseen test21 \\(id 3\\)\nrefused: -2147221504 ExProperty\n")

file(REMOVE_RECURSE "${WORK}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component development --prefix "${WORK}/stage")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component runtime --prefix "${WORK}/stage")

# 1. CMake: find_package(Corvalen) through CMAKE_PREFIX_PATH.
file(COPY "${EXAMPLES}/consumer-cmake" DESTINATION "${WORK}")
run("${CMAKE_COMMAND}" -S "${WORK}/consumer-cmake" -B "${WORK}/consumer-cmake/build"
    "-DCMAKE_PREFIX_PATH=${WORK}/stage" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("${CMAKE_COMMAND}" --build "${WORK}/consumer-cmake/build")
run("${WORK}/consumer-cmake/build/app")
if(NOT last_output MATCHES "^${expected}$")
  message(FATAL_ERROR "the CMake example printed:\n${last_output}")
endif()

# 2. pkg-config: the example's Makefile, the stage found through PKG_CONFIG_PATH alone.
file(GLOB_RECURSE pc_files "${WORK}/stage/*/corvalen.pc")
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
file(COPY "${EXAMPLES}/consumer-pkgconfig" DESTINATION "${WORK}")
# The build's own flags (a sanitizer's) come in as a user's would, from the environment.
run("${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pc_dir}" "CXX=${CXX}" "CXXFLAGS=-O2 ${FLAGS}"
    "LDFLAGS=${FLAGS}" make -C "${WORK}/consumer-pkgconfig")
run("${WORK}/consumer-pkgconfig/app")
if(NOT last_output MATCHES "^${expected}$")
  message(FATAL_ERROR "the pkg-config example printed:\n${last_output}")
endif()

# 3. The README shows every file of both examples as it is.
file(READ "${README}" readme)
foreach(file consumer-cmake/CMakeLists.txt consumer-cmake/main.cpp consumer-pkgconfig/Makefile)
  file(READ "${EXAMPLES}/${file}" content)
  string(FIND "${readme}" "\n${content}```\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not quote examples/${file} whole, as it is")
  endif()
endforeach()
file(READ "${EXAMPLES}/consumer-pkgconfig/main.cpp" pc_main)
file(READ "${EXAMPLES}/consumer-cmake/main.cpp" cmake_main)
if(NOT pc_main STREQUAL cmake_main)
  message(FATAL_ERROR "the two examples' main.cpp differ, and the README quotes one of them")
endif()
