# Script run by CTest: a parent project that adds this one as a subdirectory installs
# nothing of it unless it asks for it with CORVALEN_INSTALL.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(JOIN " " cmd ${ARGN})
    message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
run("${CMAKE_COMMAND}" -S "${PARENT_SOURCE}" -B "${WORK}/build" "-DCORVALEN_SOURCE=${SOURCE}")
run("${CMAKE_COMMAND}" --install "${WORK}/build" --prefix "${WORK}/stage")
file(GLOB_RECURSE installed RELATIVE "${WORK}/stage" "${WORK}/stage/*")
if(NOT installed STREQUAL "share/parent/CMakeLists.txt")
  message(FATAL_ERROR "the parent's install holds more than its own file: ${installed}")
endif()
