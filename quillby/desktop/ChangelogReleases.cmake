# SPDX-License-Identifier: MIT
# The releases of CHANGELOG.md, the one history of the project, for the files made from it.
#
# quillby_changelog_releases(<changelog> <prefix>) reads every version heading of the file,
#   "## 1.1.0 — 2026-12-22" (a released version and its date) or "## Unreleased (1.2.0)",
# newest first, and sets in the caller's scope:
#   <prefix>_VERSIONS  the versions, newest first
#   <prefix>_DATES     their dates (YYYY-MM-DD), "" for an unreleased one
#   <prefix>_XML       AppStream <release/> elements, one per released version (a release
#                      is listed once it has a date)
# A heading of another shape is left out with a warning (the versions test fails on it):
# it would drop a release without a word, but should not stop the build.
function(quillby_changelog_releases changelog prefix)
  file(STRINGS "${changelog}" headings ENCODING UTF-8 REGEX "^## ")
  set(versions)
  set(dates)
  set(xml "")
  foreach(heading IN LISTS headings)
    if(heading MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) — ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      list(APPEND versions "${CMAKE_MATCH_1}")
      list(APPEND dates "${CMAKE_MATCH_2}")
      string(APPEND xml "    <release version=\"${CMAKE_MATCH_1}\" date=\"${CMAKE_MATCH_2}\"/>\n")
    elseif(heading MATCHES "^## Unreleased \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\)$")
      list(APPEND versions "${CMAKE_MATCH_1}")
      list(APPEND dates "")
    else()
      message(WARNING "${changelog}: a version heading is \"## X.Y.Z — YYYY-MM-DD\" or "
                      "\"## Unreleased (X.Y.Z)\", not \"${heading}\": left out")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" xml "${xml}")
  set(${prefix}_VERSIONS "${versions}" PARENT_SCOPE)
  set(${prefix}_DATES "${dates}" PARENT_SCOPE)
  set(${prefix}_XML "${xml}" PARENT_SCOPE)
endfunction()
