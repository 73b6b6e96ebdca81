# SPDX-License-Identifier: MIT
# Script run by CTest: the desktop entry and the metainfo pass their validators.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  message("desktop validators are not installed: skipped")
  return()
endif()

execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${ENTRY}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# It exits 0 on warnings too; whatever it prints is a finding.
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${ENTRY} (${rc}):\n${out}${err}")
endif()

execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --explain "${METAINFO}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate ${METAINFO} (${rc}):\n${out}${err}")
endif()
# Warnings fail the test as well; only pedantic remarks are accepted.
if(out MATCHES "(^|\n)[WE]: ")
  message(FATAL_ERROR "appstreamcli validate ${METAINFO}:\n${out}")
endif()
