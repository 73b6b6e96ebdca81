# SPDX-License-Identifier: MIT
# Debian packages, one per install component, built by `cpack -G DEB` (make package).
#
# A component becomes a package with one corvalen_deb_package() call:
#   corvalen_deb_package(<component> NAME <package> SECTION <section>
#                        SUMMARY <one line> DESCRIPTION <paragraph>
#                        [DEPENDS <components...>] [SHARED_LIBRARY <soname base>]
#                        [DEBIAN_DEPENDS <packages...>] [RECOMMENDS <packages...>])
# DEPENDS names components whose packages of the same version this one needs,
# DEBIAN_DEPENDS other packages it needs that no linked library tells of;
# SHARED_LIBRARY (e.g. corvalen for libcorvalen.so.1) makes it the runtime package of that
# library: shlibs and ldconfig trigger control files of its own.
# Every package gets /usr/share/doc/<package>/copyright and changelog.gz.

set(CORVALEN_MAINTAINER "The Corvalen and Quillby authors <maintainers@corvalen.org>"
    CACHE STRING "Maintainer of the Debian packages (name <address>)")
set(CORVALEN_RELEASE_DATE "Tue, 22 Dec 2026 00:00:00 +0000"
    CACHE STRING "Date of the release in the packages' changelog (RFC 5322)")

set(corvalen_deb_dir "${PROJECT_BINARY_DIR}/debian")
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in" "${corvalen_deb_dir}/changelog"
               @ONLY)
# gzip -n: no name and no time stamp in the header, so the package is reproducible.
add_custom_command(OUTPUT "${corvalen_deb_dir}/changelog.gz"
  COMMAND gzip -9nc "${corvalen_deb_dir}/changelog" > "${corvalen_deb_dir}/changelog.gz"
  DEPENDS "${corvalen_deb_dir}/changelog" VERBATIM)
add_custom_target(corvalen_deb_changelog ALL DEPENDS "${corvalen_deb_dir}/changelog.gz")

set(CPACK_COMPONENTS_ALL "")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")

function(corvalen_deb_package component)
  cmake_parse_arguments(arg "" "NAME;SECTION;SUMMARY;DESCRIPTION;SHARED_LIBRARY"
                        "DEPENDS;DEBIAN_DEPENDS;RECOMMENDS" ${ARGN})
  string(TOUPPER "${component}" upper)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME "${arg_NAME}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION "${arg_SECTION}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  # The first line is the synopsis, CPack indents the rest as the extended description.
  # (No semicolons in the texts: CPack reads them as list separators.)
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${arg_SUMMARY}\n${arg_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${upper}_DEPENDS ${arg_DEPENDS} PARENT_SCOPE)
  list(JOIN arg_DEBIAN_DEPENDS ", " debian_depends)
  list(JOIN arg_RECOMMENDS ", " recommends)
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${debian_depends}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_RECOMMENDS "${recommends}" PARENT_SCOPE)
  if(arg_SHARED_LIBRARY)
    # dpkg-shlibdeps reads it when other packages link the library: they then depend on
    # this package of at least this version.
    set(shlibs "${corvalen_deb_dir}/${component}/shlibs")
    file(WRITE "${shlibs}" "lib${arg_SHARED_LIBRARY} ${PROJECT_VERSION_MAJOR} "
                           "${arg_NAME} (>= ${PROJECT_VERSION})\n")
    set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA
        "${shlibs};${PROJECT_SOURCE_DIR}/cmake/debian/triggers" PARENT_SCOPE)
    # The library is built in the same run: dpkg-shlibdeps finds it in the build tree
    # when it looks at the packages that link it.
    if(TARGET ${arg_SHARED_LIBRARY})
      get_target_property(library_dir ${arg_SHARED_LIBRARY} BINARY_DIR)
      set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS}
          "${library_dir}" PARENT_SCOPE)
    endif()
  endif()
  set(doc "${CMAKE_INSTALL_DATADIR}/doc/${arg_NAME}")
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/copyright" "${corvalen_deb_dir}/changelog.gz"
          DESTINATION "${doc}" COMPONENT ${component})
endfunction()

corvalen_deb_package(runtime NAME libcorvalen${PROJECT_VERSION_MAJOR} SECTION libs SHARED_LIBRARY corvalen
  SUMMARY "screen sync broadcast control and XML property records"
  DESCRIPTION "Corvalen is a C++ control library for desktop programs. Its SyncControl,
embedded once in every screen, delivers a message synchronously to every live
control on the thread, the caller's own included, and each host can veto it
or write an answer into a shared text. Its XMLPropertyLoader keeps records of
named text properties in an XML document, the payload of every message.
.
This package contains the shared library.")

corvalen_deb_package(development NAME libcorvalen-dev SECTION libdevel DEPENDS runtime
  SUMMARY "screen sync broadcast control and XML property records (development)"
  DESCRIPTION "Corvalen is a C++ control library for desktop programs: a synchronous
broadcast hub with veto and a shared answer text, and records of named text
properties in an XML document.
.
This package contains the C++20 headers, the CMake package (find_package
Corvalen, target Corvalen::Corvalen) and the pkg-config file corvalen.")

if(TARGET corvalen-widgets)
  corvalen_deb_package(widgets NAME libcorvalen-widgets${PROJECT_VERSION_MAJOR} SECTION libs
    SHARED_LIBRARY corvalen-widgets DEPENDS runtime
    SUMMARY "Qt widget of the Corvalen sync control, with its Qt Designer plugin"
    DESCRIPTION "Corvalen is a C++ control library for desktop programs: a synchronous
broadcast hub with veto and a shared answer text, and records of named text
properties in an XML document.
.
This package contains the Qt 6 widget that hosts the sync control on a form,
and the plugin that offers it in Qt Designer.")
endif()

if(CORVALEN_BUILD_QUILLBY)
  # The face its Japanese texts are drawn in, and the platform plugin for Wayland sessions.
  corvalen_deb_package(quillby NAME quillby SECTION misc DEPENDS runtime
    DEBIAN_DEPENDS fonts-ipafont-gothic RECOMMENDS qt6-wayland
    SUMMARY "address cards kept in step across every open screen"
    DESCRIPTION "Quillby is a small Qt address-card program built on the Corvalen library.
A list screen shows every card in a grid, detail screens show one card each,
and a linked detail screen follows the list. Update screens edit a card and
synchronise the change with every open screen in two phases: an update screen
of the same card with unsaved edits refuses, and is named by its caption.
.
Every screen of the program is written in Japanese.")
endif()

# Descriptions carry their own synopsis: a summary of CPack's default value is the one it
# does not put in front of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvalen)
set(CPACK_PACKAGE_VENDOR "The Corvalen and Quillby authors")
set(CPACK_PACKAGE_CONTACT "${CORVALEN_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(QUILLBY_WEB_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLBY_WEB_URL}")
endif()

set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/debian/DropLdconfigScripts.cmake")

include(CPack)
