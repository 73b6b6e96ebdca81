# SPDX-License-Identifier: MIT
# Run by CPack after it has written the packages. CPack gives every package with a shared
# library in /usr/lib maintainer scripts that call ldconfig; the ldconfig trigger of the
# library packages does that job, so their scripts are dropped and the package rebuilt.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${deb} failed")
  endif()
  set(dropped FALSE)
  if(EXISTS "${tree}/DEBIAN/triggers")
    foreach(script postinst postrm)
      set(path "${tree}/DEBIAN/${script}")
      if(EXISTS "${path}")
        file(READ "${path}" text)
        # Only scripts that do nothing but call ldconfig.
        string(REGEX REPLACE "#![^\n]*|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|[ \t\n]" ""
               rest "${text}")
        if(rest STREQUAL "")
          file(REMOVE "${path}")
          set(dropped TRUE)
        endif()
      endif()
    endforeach()
  endif()
  if(dropped)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b "${tree}" "${deb}"
                    RESULT_VARIABLE rc OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-deb -b ${deb} failed")
    endif()
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
