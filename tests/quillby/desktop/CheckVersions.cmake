# SPDX-License-Identifier: MIT
# Script run by CTest: every file that names the program's version names the project's, and
# the metainfo lists the released versions of CHANGELOG.md, newest first, with their dates.
#   -DVERSION=<project version> -DCHANGELOG=... -DMETAINFO=... -DMAN_PAGE=...
#   -DDEB_CHANGELOG=<the packages' changelog> [-DSOURCE_DEB_CHANGELOG=<debian/changelog>]
set(failures "")
macro(fail text)
  string(APPEND failures "${text}\n")
endmacro()

# The changelog's own headings, read here apart from the code that makes the files.
file(STRINGS "${CHANGELOG}" headings ENCODING UTF-8 REGEX "^## ")
set(expected "")
set(newest "")
foreach(heading IN LISTS headings)
  if(heading MATCHES "^## ([0-9.]+) — ([0-9-]+)$")
    string(APPEND expected "${CMAKE_MATCH_1} ${CMAKE_MATCH_2};")
  elseif(heading MATCHES "^## Unreleased \\(([0-9.]+)\\)$")
    # Not released yet: the metainfo lists it once it has a date.
  else()
    fail("CHANGELOG.md: a heading of no known shape: ${heading}")
    continue()
  endif()
  if(newest STREQUAL "")
    set(newest "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT newest STREQUAL VERSION)
  fail("CHANGELOG.md: the newest entry is ${newest}, the project is ${VERSION}")
endif()

file(READ "${METAINFO}" metainfo)
string(REGEX MATCHALL "<release [^>]*>" releases "${metainfo}")
set(listed "")
foreach(release IN LISTS releases)
  if(NOT release MATCHES "version=\"([^\"]*)\"")
    fail("metainfo: a release without a version: ${release}")
    continue()
  endif()
  set(version "${CMAKE_MATCH_1}")
  if(release MATCHES "date=\"([^\"]*)\"")
    string(APPEND listed "${version} ${CMAKE_MATCH_1};")
  else()
    string(APPEND listed "${version} -;")
  endif()
endforeach()
if(NOT listed STREQUAL expected)
  fail("metainfo releases '${listed}' are not CHANGELOG.md's '${expected}'")
endif()
if(NOT metainfo MATCHES "<name xml:lang=\"ja\">[^<]+</name>"
   OR NOT metainfo MATCHES "<summary xml:lang=\"ja\">[^<]+</summary>")
  fail("metainfo: no Japanese name and summary")
endif()

file(STRINGS "${MAN_PAGE}" title REGEX "^\\.TH ")
if(NOT title MATCHES "^\\.TH QUILLBY 1 \"[A-Z][a-z]+ [0-9][0-9][0-9][0-9]\" \"Quillby ${VERSION}\" ")
  fail("manual page: '${title}' does not name Quillby ${VERSION}")
endif()

# The packages' changelogs, where the build or the sources have one: the upstream part of
# their newest version (before a Debian revision).
foreach(deb IN ITEMS "${DEB_CHANGELOG}" "${SOURCE_DEB_CHANGELOG}")
  if(deb STREQUAL "" OR NOT EXISTS "${deb}")
    continue()
  endif()
  file(STRINGS "${deb}" first LIMIT_COUNT 1)
  if(NOT first MATCHES "^[a-z0-9.+-]+ \\(([0-9]+:)?([0-9.]+)(-[^)]*)?\\) "
     OR NOT CMAKE_MATCH_2 STREQUAL VERSION)
    fail("${deb}: '${first}' is not version ${VERSION}")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "version ${VERSION}: CHANGELOG.md, metainfo, manual page and packages agree")
