# SPDX-License-Identifier: MIT
# Install rules, the exported CMake package and the pkg-config file of libcorvalen.
include(CMakePackageConfigHelpers)

# corvalen_install_pc_file(<name> COMPONENT <component>): installs cmake/<name>.pc.in as
# <libdir>/pkgconfig/<name>.pc. Its prefix is the one the install goes to, written when it
# runs (so `cmake --install --prefix` is followed too): installed under /usr, the file
# gives /usr/include and the library folder plainly, and pkg-config leaves them out as
# system folders.
function(corvalen_install_pc_file name)
  cmake_parse_arguments(arg "" "COMPONENT" "" ${ARGN})
  # Left as it is by configure_file, for the install to fill in.
  set(CORVALEN_PC_PREFIX "@CORVALEN_PC_PREFIX@")
  set(template "${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc.in")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in" "${template}" @ONLY)
  # Each install fills in its own copy: installs to other prefixes may run at the same time
  # (the tests stage several at once), and a shared file would give one the other's prefix.
  install(CODE "
    file(READ \"${template}\" text)
    string(REPLACE \"@CORVALEN_PC_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
    string(RANDOM LENGTH 16 own)
    set(own \"${PROJECT_BINARY_DIR}/pkgconfig/install-\${own}\")
    file(WRITE \"\${own}/${name}.pc\" \"\${text}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
         TYPE FILE FILES \"\${own}/${name}.pc\")
    file(REMOVE_RECURSE \"\${own}\")" COMPONENT ${arg_COMPONENT})
endfunction()

# The shared object is the runtime component; the namelink and everything else installed
# here is for development (the top-level default component).
install(TARGETS corvalen EXPORT CorvalenTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

set(corvalen_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/Corvalen")
install(EXPORT CorvalenTargets NAMESPACE Corvalen:: DESTINATION "${corvalen_cmake_dir}")

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/CorvalenConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/CorvalenConfig.cmake"
  INSTALL_DESTINATION "${corvalen_cmake_dir}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/CorvalenConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/CorvalenConfig.cmake"
              "${PROJECT_BINARY_DIR}/CorvalenConfigVersion.cmake"
        DESTINATION "${corvalen_cmake_dir}")

corvalen_install_pc_file(corvalen COMPONENT development)
