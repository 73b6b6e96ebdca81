# SPDX-License-Identifier: MIT
# Script run by CTest: with no display to open, the program says so in one line on stderr
# and ends with exit code 1, whichever platform Qt was to use; a platform plugin that is not
# installed is named as the cause instead. Run in a runtime folder of its own
# (tools/with-runtime-folder.sh), where no Wayland socket exists.
if(NOT DEFINED ENV{XDG_RUNTIME_DIR})
  message(FATAL_ERROR "run through tools/with-runtime-folder.sh")
endif()
set(display "cannot open a display \\(")
set(cases
  "X11 display with no server|${display}|QT_QPA_PLATFORM=xcb|DISPLAY=:1979|--unset=WAYLAND_DISPLAY"
  "Wayland socket with no compositor|${display}|QT_QPA_PLATFORM=wayland|WAYLAND_DISPLAY=quillby-test-none|--unset=DISPLAY"
  "no display at all|${display}|--unset=QT_QPA_PLATFORM|--unset=DISPLAY|--unset=WAYLAND_DISPLAY"
  "unknown platform plugin|no Qt platform plugin named \"nosuch\" is installed \\(QT_QPA_PLATFORM=nosuch\\)\\. Installed: [a-z].*xcb|QT_QPA_PLATFORM=nosuch|DISPLAY=:1979|--unset=WAYLAND_DISPLAY")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields name expected)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${fields} --unset=XDG_SESSION_TYPE
            "${PROGRAM}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  string(REGEX MATCHALL "[^\n]*\n" lines "${err}")
  list(LENGTH lines count)
  if(NOT rc STREQUAL "1" OR NOT count EQUAL 1 OR NOT err MATCHES "^quillby: ${expected}")
    message(FATAL_ERROR "${name}: exit code ${rc}, ${count} lines on stderr, expected \"quillby: ${expected}\":\n${err}")
  endif()
  if(err MATCHES "Reinstalling|Aborted")
    message(FATAL_ERROR "${name}: Qt's own failure text came through:\n${err}")
  endif()
  message(STATUS "${name}: ${err}")
endforeach()
