# SPDX-License-Identifier: MIT
# Script run by CTest: the program's accessible tree through AT-SPI on a virtual X display,
# and its X windows while a modal update screen is up (AccessibleTree.py). Skipped where
# Xvfb, a session bus or the AT-SPI bindings are missing.
find_program(XVFB Xvfb)
find_program(DBUS_RUN_SESSION dbus-run-session)
# The system's Python, which the AT-SPI bindings are installed for.
find_program(PYTHON3 python3 HINTS /usr/bin)
if(NOT XVFB OR NOT DBUS_RUN_SESSION OR NOT PYTHON3)
  message("AT-SPI tree: Xvfb, dbus-run-session or python3 is not installed: skipped")
  return()
endif()

# libxkbcommon-x11 copies X atom names, which are not NUL-terminated, with strndup: legal,
# but the sanitizer build's strict string checks take it for an overflow.
set(asan_options "$ENV{ASAN_OPTIONS}")
if(NOT asan_options STREQUAL "")
  string(APPEND asan_options ":intercept_strndup=0")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=QT_QPA_PLATFORM --unset=WAYLAND_DISPLAY
          "ASAN_OPTIONS=${asan_options}"
          "${WITH_X_DISPLAY}"
          "${PYTHON3}" "${CMAKE_CURRENT_LIST_DIR}/AccessibleTree.py" "${PROGRAM}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(rc STREQUAL "77")
  message("AT-SPI tree: ${out}${err}AT-SPI is not available: skipped")
elseif(NOT rc STREQUAL "0")
  message(FATAL_ERROR "AT-SPI tree (exit ${rc}):\n${out}${err}")
else()
  message(STATUS "AT-SPI tree of the modal update screen:\n${out}")
endif()
