# SPDX-License-Identifier: MIT
# Script run by CTest: install the program's component into a staging prefix and check
# that everything its desktop entry names is where a desktop looks for it.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunChecked.cmake")

function(expect_file path what)
  if(NOT EXISTS "${STAGE}/${path}" OR IS_DIRECTORY "${STAGE}/${path}")
    message(FATAL_ERROR "${what}: no file ${path} in the staged install")
  endif()
endfunction()

# The value of `key` in the [Desktop Entry] group of the entry.
function(entry_value key out)
  if(NOT entry MATCHES "\n${key}=([^\n]*)")
    message(FATAL_ERROR "the desktop entry has no ${key}=")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${STAGE}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" --component quillby)
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" --component runtime)

set(entry_path "share/applications/${DESKTOP_ID}.desktop")
expect_file("${entry_path}" "the desktop entry")
file(READ "${STAGE}/${entry_path}" entry)
set(entry "\n${entry}")

# Exec and TryExec name a program that a menu finds on PATH: bin/ of the prefix.
entry_value(Exec exec)
entry_value(TryExec try_exec)
string(REGEX REPLACE " .*" "" program "${exec}")
if(NOT program STREQUAL try_exec OR program MATCHES "/")
  message(FATAL_ERROR "Exec=${exec} and TryExec=${try_exec} should name the program on PATH")
endif()
expect_file("bin/${program}" "the program of Exec=")
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${STAGE}/bin/${program}"
  RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_INCLUDE_REGEXES "corvalen" PRE_EXCLUDE_REGEXES ".*")
if(NOT resolved MATCHES "^${STAGE}/")
  message(FATAL_ERROR "the staged program does not find the staged libcorvalen: "
                      "resolved '${resolved}', unresolved '${unresolved}'")
endif()

# Icon names a theme icon: a scalable one and PNG sizes in hicolor.
entry_value(Icon icon)
if(NOT icon STREQUAL DESKTOP_ID)
  message(FATAL_ERROR "Icon=${icon}: the icon is named by the desktop id ${DESKTOP_ID}")
endif()
expect_file("share/icons/hicolor/scalable/apps/${icon}.svg" "the scalable icon")
foreach(size 16 32 48 64 128 256)
  expect_file("share/icons/hicolor/${size}x${size}/apps/${icon}.png" "the ${size} px icon")
  file(READ "${STAGE}/share/icons/hicolor/${size}x${size}/apps/${icon}.png" header LIMIT 24 HEX)
  # The PNG header's width and height fields.
  string(SUBSTRING "${header}" 32 16 dimensions)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" hex_size "${hex_size}")
  string(LENGTH "${hex_size}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT dimensions STREQUAL "${zeros}${hex_size}${zeros}${hex_size}")
    message(FATAL_ERROR "the ${size} px icon is ${dimensions} (hex width and height)")
  endif()
endforeach()

# The metainfo names the same id and launches this entry.
set(metainfo_path "share/metainfo/${DESKTOP_ID}.metainfo.xml")
expect_file("${metainfo_path}" "the AppStream metainfo")
file(READ "${STAGE}/${metainfo_path}" metainfo)
if(NOT metainfo MATCHES "<id>${DESKTOP_ID}</id>"
   OR NOT metainfo MATCHES "<launchable type=\"desktop-id\">${DESKTOP_ID}.desktop</launchable>"
   OR NOT metainfo MATCHES "<binary>${program}</binary>")
  message(FATAL_ERROR "the metainfo does not name ${DESKTOP_ID} and its entry:\n${metainfo}")
endif()

# The manual page of the program, compressed, in section 1.
expect_file("share/man/man1/${program}.1.gz" "the manual page")
run(gzip -dc "${STAGE}/share/man/man1/${program}.1.gz")
if(NOT last_output MATCHES "^\\.TH QUILLBY 1 ")
  message(FATAL_ERROR "the manual page does not start with its title line")
endif()
